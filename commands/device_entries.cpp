#include "commands/device_entries.h"

#include "commands/controller.h"
#include "commands/report.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"

namespace {

constexpr uint32_t kMaxDisplayedDevices = 512;

const char* const kTypeNames[16] = {
    "Hard disk",          "Sequential access device",       "Printer",
    "Processor device",   "Write-once device",              "CD-ROM",
    "Scanner",            "Optical memory device",          "Medium changer",
    "Communications device", "Graphics arts pre-press device", "Graphics arts pre-press device",
    "Storage array controller", "Enclosure services device", "Simplified hard disk",
    "Optical card reader/writer"};

int CompareLocation(const void* a, const void* b) {
    const DeviceIdentity& x = static_cast<const Entry*>(a)->Identity();
    const DeviceIdentity& y = static_cast<const Entry*>(b)->Identity();
    if (x.enclosureHandle != y.enclosureHandle) return x.enclosureHandle < y.enclosureHandle ? -1 : 1;
    if (x.slot != y.slot) return x.slot < y.slot ? -1 : 1;
    return 0;
}

bool AddDevices(Controller* c, EntryTable& table, uint32_t deviceCount, PalFile* file) {
    uint32_t devices = 0;
    for (uint32_t i = 0; i < deviceCount && devices < kMaxDisplayedDevices; ++i) {
        PalBlock<DeviceInfo> d;
        if (!d) return false;
        uint32_t size = sizeof(DeviceInfo);
        const bool shown = QvsLib2GetDeviceInfo(&c->adapter.adapterKey, i, nullptr, d.get(), &size) == kQvsOk &&
                           d->volumeKey == 0 && d->peripheralType != 31;
        if (!shown) continue;
        if (!table.Add(EntryKind::Device, d)) return false;
        ++devices;
    }
    if (devices == kMaxDisplayedDevices) {
        ReportLine(file, "NOTE : Displaying first %d devices out of %d devices found\n \n", static_cast<int>(kMaxDisplayedDevices),
                  static_cast<int>(deviceCount));
    }
    return true;
}

bool AddMembers(Controller* c, EntryTable& table) {
    uint32_t volumes = 0;
    if (QvsLib2GetVolumeCount(&c->adapter.adapterKey, &volumes) != kQvsOk) return true;
    for (uint32_t v = 0; v < volumes; ++v) {
        VolumeInfo volume;
        uint32_t size = sizeof volume;
        if (QvsLib2GetVolumeInfo(nullptr, v, &c->adapter.adapterKey, 1, &volume, &size) != kQvsOk) return false;
        if (volume.status.enabled != 1) continue;
        uint32_t members = 0;
        if (QvsLib2GetVolumePhysDiskCount(&volume.volumeKey, &members) != kQvsOk) return false;
        for (uint32_t k = 0; k < members; ++k) {
            PalBlock<PhysDiskInfo> disk;
            uint32_t diskSize = sizeof(PhysDiskInfo);
            if (!disk || QvsLib2GetPhysDiskInfo(nullptr, k, &volume.volumeKey, 1, disk.get(), &diskSize) != kQvsOk ||
                !table.Add(EntryKind::Member, disk)) {
                return false;
            }
        }
    }
    return true;
}

bool AddHotSpares(Controller* c, EntryTable& table) {
    uint32_t spares = 0;
    if (QvsLib2GetHotSpareCount(&c->adapter.adapterKey, &spares) != kQvsOk) return true;
    for (uint32_t i = 0; i < spares; ++i) {
        PalBlock<HotSpareInfo> disk;
        uint32_t size = sizeof(HotSpareInfo);
        if (!disk || QvsLib2GetHotSpareInfo(nullptr, i, &c->adapter.adapterKey, 1, disk.get(), &size) != kQvsOk ||
            !table.Add(EntryKind::HotSpare, disk)) {
            return false;
        }
    }
    return true;
}

}  // namespace

uint32_t PeripheralType(const DeviceIdentity& identity) { return identity.inquiry[0] & 0x1F; }

bool IsDisk(uint32_t t) { return t == 0x00 || t == 0x14; }

const char* DeviceTypeText(uint32_t t) {
    if (t == 0x1D) return "other";
    if (t == 0x1F) return "unknown device";
    if (t <= 0x0F) return kTypeNames[t];
    if (t == 0x14) return "Hard disk";
    return "unknown Device";
}

const char* MemberStateText(const PhysDiskMemberPart& m) {
    switch (m.state) {
        case page::disk0::kStateNotCompatible: return "Not Compatible (NCOMP)\n";
        case page::disk0::kStateOffline:
            switch (m.offlineReason) {
                case 1: return "Missing (MIS)\n";
                case 3: return "Failed (FLD)\n";
                case 4: return "Out of Sync (OSY)\n";
                case 5: return "Offline Requested (OFLR)\n";
                case 6: return "Failed Requested (FLDR)\n";
                default: return "Offline Unknown (OFLU)\n";
            }
        case page::disk0::kStateOnline: return "Online (ONL)\n";
        case page::disk0::kStateHotSpare: return "Hot Spare (HSP)\n";
        case page::disk0::kStateDegraded: return "Degraded (DGD)\n";
        case page::disk0::kStateRebuilding: return "Rebuilding (RBLD)\n";
        case page::disk0::kStateOptimal: return "Optimal (OPT)\n";
        default: return "Unknown\n";
    }
}

const char* StateText(const Entry& e) {
    switch (e.kind) {
        case EntryKind::HotSpare: return "Hot Spare (HSP)\n";
        case EntryKind::Member: return MemberStateText(e.Disk().member);
        case EntryKind::Device: break;
    }
    const DeviceIdentity& id = e.Identity();
    if (!IsDisk(PeripheralType(id))) return "Standby (SBY)\n";
    return (id.blockLength == 512 || id.blockLength == 4096) ? "Ready (RDY)\n" : "Available (AVL)\n";
}


bool GatherDeviceEntries(Controller* c, EntryTable& table, PalFile* file) {
    uint32_t deviceCount = 0;
    if (QvsLib2GetDeviceCount(&c->adapter.adapterKey, &deviceCount) != kQvsOk) return false;
    if (!AddDevices(c, table, deviceCount, file) || !AddMembers(c, table) || !AddHotSpares(c, table)) return false;
    if (table.count != 0) PalQSort(table.entries, table.count, sizeof(Entry), CompareLocation);
    return true;
}

DeviceProtocol ReadDeviceProtocol(Controller* c, const DeviceIdentity& id) {
    auto* dev0 = static_cast<uint8_t*>(PalMalloc(page::sasdev0::kSize));
    if (dev0 == nullptr) return DeviceProtocol::Unavailable;
    if (ReadCurrentPage(&c->adapter.adapterKey, page::kTypeExtended, 0, page::kExtSasDevice,
                 page::kFormDeviceByHandle | id.devHandle, dev0, page::sasdev0::kSize) != kQvsOk) {
        PalMemSet(dev0, 0, page::sasdev0::kSize);
    }
    const uint32_t w = wire::Get32(dev0, page::sasdev0::kDeviceInfo);
    PalFree(dev0);
    if (w & (page::sasdev0::kInfoSataDevice | page::sasdev0::kInfoStpTarget)) return DeviceProtocol::Sata;
    return w == 0 ? DeviceProtocol::Undetermined : DeviceProtocol::Sas;
}
