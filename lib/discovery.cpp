// Adapter discovery over the control nodes, and the adapter record.
#include "frontend/pal.h"
#include "lib/bios_image.h"
#include "lib/config_page.h"
#include "lib/context.h"
#include "lib/controller_names.h"
#include "lib/ioc_facts.h"
#include "lib/objects.h"
#include "lib/pages.h"
#include "lib/qvslib2.h"
#include "lib/scan.h"
#include "lib/transport.h"
#include "lib/wire.h"

namespace {

struct NodeRule {
    const char* path;
    uint32_t acceptingFlags;  // with the family filter on, tried only when one of these is set; 0: always
};

const NodeRule kNodes[] = {
    {"/dev/qvs2ctl_wd", 0},
    {"/dev/qvs2ctl", kDiscoverPreviousFamily | kDiscoverFlashFamily},
    {"/dev/kovrictl", kDiscoverOemFamily},
    {"/dev/qvs3ctl", kDiscoverCurrentFamily},
};

constexpr uint32_t kMaxIocNumber = 254;

bool NodeWanted(const NodeRule& node, uint32_t flags) {
    if (!(flags & kDiscoverFamilyFilter) || node.acceptingFlags == 0) return true;
    return (flags & node.acceptingFlags) != 0;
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

// The driver's view of the adapter, copied into the object and its record.
void FillFromDriver(AdapterObject& a, const TransportAdapterRecord& d, const ControllerNameRow& name, bool withFirmware) {
    AdapterInfo& info = a.info;
    PalSprintf(info.hostName, sizeof info.hostName, "SAS Host %d", static_cast<int>(a.id.iocNumber));
    PalStrCpy(info.controllerName, sizeof info.controllerName, name.name);
    info.adapterKey = a.id.key;
    info.subsystemVendorId = d.subsystemVendorId;
    info.subsystemDeviceId = d.subsystemDeviceId;
    info.adapterType = d.adapterType;
    info.portNumber = d.portNumber;
    info.pciDeviceId = d.pciDeviceId;
    info.hardwareRevision = d.hardwareRevision;
    info.scsiId = d.scsiId;
    info.reservedDriverWord = d.reservedWord;
    info.pciLocation = d.pciLocation;
    if (withFirmware) info.firmwareVersion = d.firmwareVersion;
    PalMemCpy(info.driverVersion, d.driverVersion, sizeof info.driverVersion);
    info.driverVersion[sizeof info.driverVersion - 1] = '\0';
    a.pciLocation = d.pciLocation;
    a.pciDeviceId = static_cast<uint16_t>(d.pciDeviceId);
    a.subsystemDeviceId = static_cast<uint16_t>(d.subsystemDeviceId);
    a.subsystemVendorId = static_cast<uint16_t>(d.subsystemVendorId);
    a.pciVendorId = (g_library->discoveryFlags & kDiscoverOemFamily) ? kVendorIdOem : kVendorIdOrvanta;
    a.flashAccelerator = name.family == AdapterFamily::Flash;
}

// Integrated RAID is on when the firmware offers it and IO Unit page 1 does
// not switch it off.
QvsLib2Status DetermineIrEnabled(AdapterObject& a) {
    a.irEnabled = 0;
    if (wire::Get16(a.iocFacts, facts::kMessageVersion) < facts::kMinimumMessageVersion) return kQvsOldMessageVersion;
    if (!(wire::Get32(a.iocFacts, facts::kCapabilities) & facts::kCapIntegratedRaid)) return kQvsOk;
    uint8_t page1[8] = {};
    const QvsLib2Status status = ReadPage(&a.id.key, page::kTypeIoUnit, 1, 0, 0, page1, sizeof page1);
    if (status != kQvsOk) return status;
    a.irEnabled = (wire::Get32(page1, page::iounit1::kFlags) & page::iounit1::kFlagIrDisabled) ? 0 : 1;
    return kQvsOk;
}

void SetGeneration(AdapterObject& a, const ControllerNameRow& name) {
    a.currentGeneration = name.family == AdapterFamily::Current || name.family == AdapterFamily::CurrentSecondSeries;
    a.secondSeries = name.family == AdapterFamily::CurrentSecondSeries;
}

QvsLib2Status ReadFacts(AdapterObject& a) {
    uint32_t size = kIocFactsSize;
    return QvsLib2GetIocFacts(&a.id.key, a.iocFacts, &size, nullptr);
}

// Returns the status of the IOC Facts request for this IOC number.
QvsLib2Status AddAdapter(const char* node, uint32_t ioc, const TransportAdapterRecord& record) {
    const ControllerNameRow& name = LookUpControllerName(record.pciDeviceId);
    auto* a = static_cast<AdapterObject*>(PalMalloc(sizeof(AdapterObject)));
    if (a == nullptr) return kQvsNoMemory;
    AdapterObject** tail = &g_library->adapters;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = a;
    ++g_library->adapterCount;
    AssignKey(a->id, kClassAdapter, ioc);
    PalStrCpy(a->node, sizeof a->node, node);
    FillFromDriver(*a, record, name, true);
    SetGeneration(*a, name);

    const QvsLib2Status status = ReadFacts(*a);
    if (status != kQvsOk) return status;
    a->informationComplete = 1;
    a->devices = nullptr;
    DetermineIrEnabled(*a);
    a->info.irEnabled = a->irEnabled;
    return kQvsOk;
}

void WalkNode(const NodeRule& rule, QvsLib2Status& running) {
    const int node = g_transport->openNode(rule.path);
    if (node < 0) return;
    for (uint32_t ioc = 0; ioc <= kMaxIocNumber; ++ioc) {
        TransportAdapterRecord record{};
        if (g_transport->queryAdapter(node, ioc, &record) != kQvsOk) continue;
        const uint32_t flags = g_library->discoveryFlags;
        if ((flags & kDiscoverFamilyFilter) && !FamilyAccepted(LookUpControllerName(record.pciDeviceId), flags)) {
            continue;
        }
        const QvsLib2Status status = AddAdapter(rule.path, ioc, record);
        if (status != kQvsOk) running = status;
    }
    g_transport->closeNode(node);
}

// Adapters of the one checked device ID stay only when manufacturing page 0
// names the expected chip.
bool ChipAsExpected(AdapterObject& a) {
    if (a.pciDeviceId != kDeviceIdCheckedChip) return true;
    uint8_t mfg0[64] = {};
    if (ReadPage(&a.id.key, page::kTypeManufacturing, 0, 0, 0, mfg0, sizeof mfg0, nullptr, kPageModeNvram) != kQvsOk) {
        return false;
    }
    return PalMemCmp(mfg0 + page::mfg0::kChipName, kCheckedChipName, sizeof kCheckedChipName) == 0;
}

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
    for (const NodeRule& rule : kNodes) {
        if (NodeWanted(rule, flags)) WalkNode(rule, running);
    }
    if (flags & kDiscoverFlashFamily) DropUnexpectedChips();
    for (AdapterObject* a = g_library->adapters; a != nullptr; a = a->next) running = ScanAdapter(*a);
    if (count != nullptr) *count = g_library->adapterCount;
    return running;
}

namespace {

// Refreshes an adapter whose IOC Facts were not read at discovery.
void RequeryAdapter(AdapterObject& a) {
    a.info.adapterKey = a.id.key;
    const int node = g_transport->openNode(a.node);
    if (node < 0) return;
    TransportAdapterRecord record{};
    const QvsLib2Status status = g_transport->queryAdapter(node, a.id.iocNumber, &record);
    g_transport->closeNode(node);
    if (status != kQvsOk) return;
    const ControllerNameRow& name = LookUpControllerName(record.pciDeviceId);
    FillFromDriver(a, record, name, false);
    if (ReadFacts(a) == kQvsOk) DetermineIrEnabled(a);
    a.info.irEnabled = a.irEnabled;
    a.informationComplete = 1;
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

}  // namespace

QvsLib2Status QvsLib2GetAdapterInfo(uint32_t index, const uint32_t* adapterKey, AdapterInfo* buffer,
                                    uint32_t /*size*/) {
    AdapterObject* a = nullptr;
    if (adapterKey != nullptr) {
        const QvsLib2Status status = FindAdapter(adapterKey, &a);
        if (status != kQvsOk) return status;
    } else {
        if (g_library == nullptr || index >= g_library->adapterCount) return kQvsIndexOutOfRange;
        a = AdapterAt(index);
        if (a == nullptr) return kQvsFailed;
    }
    if (!a->informationComplete) {
        RequeryAdapter(*a);
        ReadIoUnitPage7(*a);
    }
    ReadBiosVersion(*a);
    if (buffer != nullptr) *buffer = a->info;
    return kQvsOk;
}
