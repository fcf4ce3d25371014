#include "commands/controller.h"

#include "commands/adapter_down.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

// Discovery failures the user can act on get a sentence; others are left to
// the dispatcher's closing line.
void ExplainDiscoveryFailure(QvsLib2Status status) {
    switch (status) {
        case kQvsNodeOpenFailed: PalPrintf("QUILLARC: Discovery Error.\n"); break;
        case kQvsIndexOutOfRange: PalPrintf("%s: Controller specified is out of range!\n", "QUILLARC"); break;
        case kQvsNoSuchAdapter: PalPrintf("%s: Controller specified is not found!\n", "QUILLARC"); break;
        default: break;
    }
}

// What one page read at opening tells: the page, or the firmware's word that
// it has no such page (a fact about the firmware), or nothing at all (a
// failed or cut-short read, which must not pass for either).
enum class PageAnswer { Read, Absent, Unreadable };

PageAnswer ReadOpeningPage(Controller& c, uint8_t pageType, uint8_t pageNumber, uint8_t* buffer, uint32_t size,
                           uint32_t needed) {
    uint32_t got = 0;
    const QvsLib2Status status = ReadCurrentPage(&c.adapter.adapterKey, pageType, pageNumber, 0, 0, buffer, size, &got);
    if (status == kQvsConfigNoSuchPage) return PageAnswer::Absent;
    if (status != kQvsOk || got < needed) return PageAnswer::Unreadable;
    return PageAnswer::Read;
}

// A controller without page 10 simply has no PI and allows consistency
// checks; one whose page 10 could not be read is not known to be such.
bool ReadManufacturingSettings(Controller& c, uint8_t* page10) {
    const PageAnswer answer =
        ReadOpeningPage(c, page::kTypeManufacturing, 10, page10, page::mfg10::kSize, page::mfg10::kIrccByte + 1);
    if (answer != PageAnswer::Read) return answer == PageAnswer::Absent;
    const uint8_t pi = wire::Get8(page10, page::mfg10::kPiByte);
    if (pi & 0x01) {
        c.piSupported = 1;
        c.piMixingEnabled = (pi >> 1) & 0x01;
    } else {
        c.piSupported = 0;
    }
    c.irccDisabled = (wire::Get8(page10, page::mfg10::kIrccByte) >> 1) & 0x01;
    return true;
}

// Firmware without page 6 offers no RAID; a page 6 that could not be read
// says nothing, and every RAID command would be refused on a guess.
bool ReadRaidCapabilities(Controller& c, uint8_t* page6) {
    c.irSupported = 0;
    const PageAnswer answer =
        ReadOpeningPage(c, page::kTypeIoc, 6, page6, page::ioc6::kSize, page::ioc6::kCapabilities + 4);
    if (answer != PageAnswer::Read) return answer == PageAnswer::Absent;
    c.irSupported = (wire::Get32(page6, page::ioc6::kCapabilities) & page::ioc6::kCapRaidLevels) ? 1 : 0;
    return true;
}

}  // namespace

QvsLib2Status ReadCurrentPage(const uint32_t* adapterKey, uint8_t pageType, uint8_t pageNumber, uint8_t extPageType,
                              uint32_t pageAddress, void* buffer, uint32_t size, uint32_t* got) {
    uint32_t capacity = size;
    const QvsLib2Status status = QvsLib2ReadConfigPage(adapterKey, pageAddress, pageType, pageNumber, extPageType,
                                                       kPageModeCurrent, buffer, &capacity);
    if (got != nullptr) *got = status == kQvsOk ? capacity : 0;
    return status;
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
    const QvsLib2Status found = QvsLib2GetAdapterInfo(index, nullptr, &info, sizeof info);
    // An adapter discovery could not read is there, but nothing it would
    // report (no volumes, no RAID) could be trusted.
    if (found == kQvsAdapterDown && ReportAdapterDown(index)) return 0;
    if (found == kQvsIndexOutOfRange || found == kQvsNoSuchAdapter) {
        PalPrintf("%s: Controller with index %d not found!\n", "QUILLARC", static_cast<int>(index));
        return 0;
    }
    // Any other failure concerns an adapter that is there.
    if (found != kQvsOk) {
        PalPrintf("%s: Couldn't get controller information!\n", "QUILLARC");
        return 0;
    }

    PalBlock<Controller> c;
    PalBlock<uint8_t> page10(page::mfg10::kSize);
    PalBlock<uint8_t> page6(page::ioc6::kSize);
    bool opened = c && page10 && page6;
    if (opened) {
        c->adapter = info;
        c->index = index;
        opened = ReadManufacturingSettings(*c, page10.get()) && ReadRaidCapabilities(*c, page6.get());
        uint32_t size = kIocFactsSize;
        opened = opened && QvsLib2GetIocFacts(&c->adapter.adapterKey, c->iocFacts, &size, nullptr) == kQvsOk;
    }
    if (!opened) {
        // It may have stopped answering on the way.
        if (!ReportAdapterDown(index)) PalPrintf("%s: Couldn't get controller information!\n", "QUILLARC");
        *out = nullptr;
        return 0;
    }
    // Lists the scan could not read to their end are not the controller's:
    // no command may take them for all there is.
    uint32_t devices = 0;
    const QvsLib2Status scanned = QvsLib2GetDeviceCount(&c->adapter.adapterKey, &devices);
    if (scanned != kQvsOk && !ReportAdapterDown(index)) {
        PalPrintf("%s: failure reading the controller's devices and volumes; QVSLIB Status = %#010x \n", "QUILLARC",
                  scanned);
    }
    if (scanned != kQvsOk) {
        *out = nullptr;
        return 0;
    }
    *out = c.Release();
    return 1;
}

void CloseController(Controller* controller) { PalFree(controller); }
