// Adapter discovery as every build shares it, and the adapter record.
#include "lib/discovery.h"

#include "lib/adapter_state.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/ioc_facts.h"
#include "lib/api/wire/pages.h"
#include "lib/bios_image.h"
#include "lib/config_page.h"
#include "lib/context.h"
#include "lib/ioc_facts.h"
#include "lib/scan.h"
#include "lib/transport.h"
#include "platform/common/profile_traits.h"
#include "platform/pal.h"

AdapterObject* NewAdapter(const void* transportHandle, uint32_t iocNumber) {
    auto* a = static_cast<AdapterObject*>(PalMalloc(sizeof(AdapterObject)));
    if (a == nullptr) return nullptr;
    AppendObject(g_library->adapters, a);
    ++g_library->adapterCount;
    AssignKey(a->id, kClassAdapter, iocNumber);
    a->transportHandle = transportHandle;
    return a;
}

bool FamilyAccepted(const ControllerNameRow& row, uint32_t flags) {
    switch (row.family) {
        case AdapterFamily::Oem: return flags & kDiscoverOemFamily;
        case AdapterFamily::Current:
        case AdapterFamily::CurrentSecondSeries: return flags & kDiscoverCurrentFamily;
        case AdapterFamily::Flash: return flags & kDiscoverFlashFamily;
        case AdapterFamily::Previous:
            return (flags & kDiscoverPreviousFamily) ||
                   ((flags & kDiscoverFlashFamily) && row.deviceId == kDeviceIdCheckedChip);
        case AdapterFamily::None: return false;
    }
    return false;
}

void SetGeneration(AdapterObject& a, const ControllerNameRow& name) {
    a.currentGeneration = IsCurrentFamily(name.family);
    a.secondSeries = name.family == AdapterFamily::CurrentSecondSeries;
}

QvsLib2Status ReadFacts(AdapterObject& a) {
    uint32_t size = kIocFactsSize;
    return QvsLib2GetIocFacts(&a.id.key, a.iocFacts, &size, nullptr);
}

QvsLib2Status DetermineIrEnabled(AdapterObject& a) {
    a.irEnabled = 0;
    if (wire::Get16(a.iocFacts, facts::kMessageVersion) < facts::kMinimumMessageVersion) return kQvsOldMessageVersion;
    if (!(wire::Get32(a.iocFacts, facts::kCapabilities) & facts::kCapIntegratedRaid)) return kQvsOk;
    uint8_t page1[8] = {};
    uint32_t got = 0;
    QvsLib2Status status = ReadPage(&a.id.key, page::kTypeIoUnit, 1, 0, 0, page1, sizeof page1, &got);
    // A page that ends before its flags says nothing about them.
    if (status == kQvsOk && got < page::iounit1::kFlags + 4) status = kQvsFailed;
    if (status != kQvsOk) {
        // Firmware that offers IR but whose switch cannot be read is not
        // firmware without IR: taking it as such would hide every volume.
        a.unreadable = 1;
        return status;
    }
    a.irEnabled = (wire::Get32(page1, page::iounit1::kFlags) & page::iounit1::kFlagIrDisabled) ? 0 : 1;
    return kQvsOk;
}

QvsLib2Status CompleteFromFacts(AdapterObject& a) {
    const QvsLib2Status status = ReadFacts(a);
    if (status != kQvsOk) {
        // Without Facts the IR flag cannot be known, and the scan that
        // follows would build the adapter as one without RAID.
        a.unreadable = 1;
        return status;
    }
    a.informationComplete = 1;
    a.devices = nullptr;
    DetermineIrEnabled(a);
    a.info.irEnabled = a.irEnabled;
    return kQvsOk;
}

namespace {

bool ChipAsExpected(AdapterObject& a) {
    if (a.pciDeviceId != kDeviceIdCheckedChip) return true;
    uint8_t mfg0[64] = {};
    if (ReadPage(&a.id.key, page::kTypeManufacturing, 0, 0, 0, mfg0, sizeof mfg0, nullptr, kPageModeNvram) != kQvsOk) {
        return false;
    }
    return PalMemCmp(mfg0 + page::mfg0::kChipName, kCheckedChipName, sizeof kCheckedChipName) == 0;
}

}  // namespace

void DropUnexpectedChips() {
    AdapterObject** link = &g_library->adapters;
    while (*link != nullptr) {
        AdapterObject* a = *link;
        if (ChipAsExpected(*a)) {
            link = &a->next;
            continue;
        }
        *link = a->next;
        --g_library->adapterCount;
        PalFree(a);
    }
}

void ReadIoUnitPage7(AdapterObject& a) {
    uint32_t size = 0;
    if (QvsLib2ReadConfigPage(&a.id.key, 0, page::kTypeIoUnit, 7, 0, kPageModeSizeOnly, nullptr, &size) != kQvsOk ||
        size < page::iounit7::kIocSpeed + 1) {
        return;
    }
    auto* page7 = static_cast<uint8_t*>(PalMalloc(size));
    if (page7 == nullptr) return;
    if (ReadPage(&a.id.key, page::kTypeIoUnit, 7, 0, 0, page7, size) == kQvsOk) {
        a.info.pcieLinkWidth = wire::Get8(page7, page::iounit7::kPcieLinkWidth);
        a.info.pcieLinkSpeed = wire::Get8(page7, page::iounit7::kPcieLinkSpeed);
        a.info.processorState = wire::Get32(page7, page::iounit7::kProcessorState);
        a.info.iocTemperature = wire::Get16(page7, page::iounit7::kIocTemperature);
        a.info.temperatureUnits = wire::Get8(page7, page::iounit7::kTemperatureUnits);
        a.info.iocSpeed = wire::Get8(page7, page::iounit7::kIocSpeed);
    }
    PalFree(page7);
}

void ReadBiosVersion(AdapterObject& a) {
    uint8_t* image = nullptr;
    uint32_t size = 0;
    if (ReadBootBiosImage(a, &image, &size) != kQvsOk) return;
    a.info.biosVersion = BiosVersionFromImage(image, size);
    PalFree(image);
}

namespace {

// One adapter that cannot be scanned (a controller in FAULT never answers)
// must not hide the healthy ones: it stays listed and only opening it fails.
// With no adapter scanned, the last scan's status is the answer. An adapter
// known to be down is known too: listed with its state.
QvsLib2Status ScanEveryAdapter(QvsLib2Status running) {
    bool anyScanned = false;
    for (AdapterObject* a = g_library->adapters; a != nullptr; a = a->next) {
        running = ScanAdapter(*a);
        if (running == kQvsOk || AdapterIsDown(*a)) anyScanned = true;
        // A model with part of the devices or volumes missing is no answer.
        if (running != kQvsOk) a->unreadable = 1;
    }
    return anyScanned ? kQvsOk : running;
}

}  // namespace

QvsLib2Status QvsLib2GetAdapterCount(uint32_t* count, uint32_t flags) {
    if (g_library == nullptr) return kQvsFailed;
    if (g_library->adapters != nullptr) {
        if (count != nullptr) *count = g_library->adapterCount;
        return kQvsOk;
    }
    g_library->discoveryFlags = flags;
    g_library->adapterCount = 0;
    g_library->keySerial = 1;
    QvsLib2Status running = kQvsFailed;
    g_lifecycle->findAdapters(flags, running);
    if (profile::kTraits.scanAtDiscovery) running = ScanEveryAdapter(running);
    if (count != nullptr) *count = g_library->adapterCount;
    return running;
}

QvsLib2Status QvsLib2GetAdapterInfo(uint32_t index, const uint32_t* adapterKey, AdapterInfo* buffer,
                                    uint32_t size) {
    AdapterObject* a = nullptr;
    const QvsLib2Status found = SelectAdapter(index, adapterKey, &a);
    if (found != kQvsOk) return found;
    const QvsLib2Status status = g_lifecycle->completeAdapterInfo(*a, buffer, size);
    // Down says more than unreadable: why nothing could be read. Either
    // says more than the status of the read that failed: the adapter is
    // there, only what it is is not known.
    if (AdapterIsDown(*a)) return kQvsAdapterDown;
    if (a->unreadable) return kQvsAdapterUnreadable;
    return status;
}
