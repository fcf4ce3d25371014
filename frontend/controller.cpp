/*
 * Opens one controller by index through the library and hands it to the caller. It checks that
 * discovery finds adapters, fetches the adapter's information, then allocates the controller
 * record and two page buffers. Manufacturing page 10 sets the PI and IRCC flags, and IOC page 6
 * sets RAID support; both pages may be unreadable. IOC facts and a device count must then succeed
 * before ownership passes to the caller, who releases it with CloseController. Each failure prints
 * one line and returns 0.
 */
#include "frontend/controller.h"

#include "frontend/pal.h"
#include "frontend/pal_block.h"
#include "lib/pages.h"
#include "lib/qvslib2.h"
#include "lib/wire.h"

namespace {

// Discovery failures the user can act on get a sentence; others are left to
// the dispatcher's closing line.
void ExplainDiscoveryFailure(QvsLib2Status status) {
    // Statuses other than these three print nothing here.
    switch (status) {
        case kQvsNodeOpenFailed: PalPrintf("QUILLARC: Discovery Error.\n"); break;
        case kQvsIndexOutOfRange: PalPrintf("%s: Controller specified is out of range!\n", "QUILLARC"); break;
        case kQvsNoSuchAdapter: PalPrintf("%s: Controller specified is not found!\n", "QUILLARC"); break;
        default: break;
    }
}

// A controller without a readable page 10 simply has no PI and allows
// consistency checks.
void ReadManufacturingSettings(Controller& c, uint8_t* page10) {
    // On failure every PI and IRCC field keeps its previous value.
    if (ReadCurrentPage(&c.adapter.adapterKey, page::kTypeManufacturing, 10, 0, 0, page10, page::mfg10::kSize) != kQvsOk) {
        return;
    }
    const uint8_t pi = wire::Get8(page10, page::mfg10::kPiByte);
    // Bit 0 marks PI support and bit 1 mixing: 0x03 gives supported with mixing, and 0x02 gives
    // unsupported with the mixing flag left untouched.
    if (pi & 0x01) {
        c.piSupported = 1;
        c.piMixingEnabled = (pi >> 1) & 0x01;
    } else {
        c.piSupported = 0;
    }
    c.irccDisabled = (wire::Get8(page10, page::mfg10::kIrccByte) >> 1) & 0x01;
}

void ReadRaidCapabilities(Controller& c, uint8_t* page6) {
    // An unreadable page 6 counts as no RAID support.
    if (ReadCurrentPage(&c.adapter.adapterKey, page::kTypeIoc, 6, 0, 0, page6, page::ioc6::kSize) != kQvsOk) {
        c.irSupported = 0;
        return;
    }
    c.irSupported = (wire::Get32(page6, page::ioc6::kCapabilities) & page::ioc6::kCapRaidLevels) ? 1 : 0;
}

}  // namespace

QvsLib2Status ReadCurrentPage(const uint32_t* adapterKey, uint8_t pageType, uint8_t pageNumber, uint8_t extPageType,
                              uint32_t pageAddress, void* buffer, uint32_t size) {
    // A copy, since the library takes the capacity by pointer; any size it reports back is not
    // used.
    uint32_t capacity = size;
    return QvsLib2ReadConfigPage(adapterKey, pageAddress, pageType, pageNumber, extPageType, kPageModeCurrent, buffer,
                                 &capacity);
}

int OpenController(uint32_t index, Controller** out) {
    uint32_t count = 0;
    const QvsLib2Status discovery = QvsLib2GetAdapterCount(&count, kDiscoveryOptions);
    if (discovery != kQvsOk) {
        ExplainDiscoveryFailure(discovery);
        return 0;
    }
    if (count == 0) {
        PalPrintf("QUILLARC: No Controllers Found.\n");
        return 0;
    }
    AdapterInfo info;
    PalMemSet(&info, 0, sizeof info);
    if (QvsLib2GetAdapterInfo(index, nullptr, &info, sizeof info) != kQvsOk) {
        PalPrintf("%s: Controller with index %d not found!\n", "QUILLARC", static_cast<int>(index));
        return 0;
    }

    PalBlock<Controller> c;
    PalBlock<uint8_t> page10(page::mfg10::kSize);
    PalBlock<uint8_t> page6(page::ioc6::kSize);
    // A failed allocation of any of the three blocks is reported the same way as a failed library
    // read.
    bool opened = c && page10 && page6;
    if (opened) {
        c->adapter = info;
        c->index = index;
        ReadManufacturingSettings(*c, page10.get());
        ReadRaidCapabilities(*c, page6.get());
        uint32_t size = kIocFactsSize;
        // Unlike the two pages, the IOC facts are required for the open to succeed.
        opened = QvsLib2GetIocFacts(&c->adapter.adapterKey, c->iocFacts, &size, nullptr) == kQvsOk;
    }
    if (!opened) {
        PalPrintf("%s: Couldn't get controller information!\n", "QUILLARC");
        *out = nullptr;
        return 0;
    }
    // Lists the scan could not read to their end are not the controller's:
    // no command may take them for all there is.
    uint32_t devices = 0;
    const QvsLib2Status scanned = QvsLib2GetDeviceCount(&c->adapter.adapterKey, &devices);
    if (scanned != kQvsOk) {
        PalPrintf("%s: failure reading the controller's devices and volumes; QVSLIB Status = %#010x \n", "QUILLARC",
                  scanned);
        *out = nullptr;
        return 0;
    }
    *out = c.Release();
    return 1;
}

void CloseController(Controller* controller) { PalFree(controller); }
