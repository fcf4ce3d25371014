// The physical-device section of DISPLAY: every drive and target of the
// controller, sorted by enclosure and slot.
#include "commands/display.h"
#include "commands/report.h"
#include "frontend/controller.h"
#include "frontend/pal_block.h"
#include "lib/pages.h"
#include "lib/qvslib2.h"
#include "lib/wire.h"

namespace {

constexpr uint32_t kMaxDisplayedDevices = 512;

enum class EntryKind { Device, Member, HotSpare };

struct Entry {
    EntryKind kind;
    void* record;  // DeviceInfo or PhysDiskInfo; both start with the key and the identity part

    uint32_t Key() const { return *static_cast<const uint32_t*>(record); }
    const DeviceIdentity& Identity() const {
        return kind == EntryKind::Device ? static_cast<const DeviceInfo*>(record)->identity
                                         : static_cast<const PhysDiskInfo*>(record)->identity;
    }
    const PhysDiskInfo& Disk() const { return *static_cast<const PhysDiskInfo*>(record); }
};

// Devices stop at 512; members and hot spares are the RAID configuration and
// are always shown, so the table grows for them.
struct EntryTable {
    Entry* entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    // Takes the record over; it stays the caller's when the table cannot grow.
    template <typename Record>
    bool Add(EntryKind kind, PalBlock<Record>& record) {
        if (count == capacity) {
            const uint32_t grown = capacity == 0 ? 64 : capacity * 2;
            auto* bigger = static_cast<Entry*>(PalMalloc(grown * sizeof(Entry)));
            if (bigger == nullptr) return false;
            PalMemCpy(bigger, entries, count * sizeof(Entry));
            PalFree(entries);
            entries = bigger;
            capacity = grown;
        }
        entries[count++] = Entry{kind, record.Release()};
        return true;
    }
    ~EntryTable() {
        for (uint32_t i = 0; i < count; ++i) PalFree(entries[i].record);
        PalFree(entries);
    }
};

const char* const kTypeNames[16] = {
    "Hard disk",          "Sequential access device",       "Printer",
    "Processor device",   "Write-once device",              "CD-ROM",
    "Scanner",            "Optical memory device",          "Medium changer",
    "Communications device", "Graphics arts pre-press device", "Graphics arts pre-press device",
    "Storage array controller", "Enclosure services device", "Simplified hard disk",
    "Optical card reader/writer"};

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

void ReportChars(PalFile* file, const char* label, const char* chars, uint32_t n, bool alnumOnly) {
    LineBuilder line;
    line.Append(label);
    for (uint32_t i = 0; i < n; ++i) {
        const char c = chars[i];
        if (c == '\0' || (alnumOnly && !PalIsAlnum(static_cast<unsigned char>(c)))) continue;
        line.AppendChar(c);
    }
    line.Append("\n");
    ReportText(file, line.Text());
}

void ReportIdentifier(PalFile* file, const DeviceIdentity& id) {
    LineBuilder line;
    line.Append("  GUID                                    : ");
    const uint32_t n = id.identifierLength <= sizeof id.identifier ? id.identifierLength : sizeof id.identifier;
    if (n == 0) {
        line.Append("N/A");
    } else if (id.identifierCodeSet == 1) {
        for (uint32_t i = 0; i < n; ++i) {
            char hex[3];
            PalSprintf(hex, sizeof hex, "%02x", id.identifier[i]);
            line.Append(hex);
        }
    } else if (id.identifierCodeSet == 2) {
        for (uint32_t i = 0; i < n; ++i) {
            if (id.identifier[i] != ' ' && id.identifier[i] != '\0') line.AppendChar(static_cast<char>(id.identifier[i]));
        }
    }
    line.Append("\n");
    ReportText(file, line.Text());
}

// Protocol and drive type from the device's SAS device page. Returns false
// when the page buffer cannot be had.
bool ReportProtocol(Controller* c, const Entry& e, PalFile* file) {
    const DeviceIdentity& id = e.Identity();
    auto* dev0 = static_cast<uint8_t*>(PalMalloc(page::sasdev0::kSize));
    if (dev0 == nullptr) return false;
    if (ReadCurrentPage(&c->adapter.adapterKey, page::kTypeExtended, 0, page::kExtSasDevice,
                 page::kFormDeviceByHandle | id.devHandle, dev0, page::sasdev0::kSize) != kQvsOk) {
        PalMemSet(dev0, 0, page::sasdev0::kSize);
    }
    const uint32_t w = wire::Get32(dev0, page::sasdev0::kDeviceInfo);
    PalFree(dev0);
    const bool enclosure = PeripheralType(id) == 0x0D;
    const bool sata = w & (page::sasdev0::kInfoSataDevice | page::sasdev0::kInfoStpTarget);
    if (!sata && w == 0) {
        ReportText(file, "  Drive Type                              : Undetermined\n");
        return true;
    }
    ReportText(file, sata ? "  Protocol                                : SATA\n" : "  Protocol                                : SAS\n");
    if (enclosure) {
        ReportLine(file, "  Device Type                             : %s\n", "Enclosure services device");
    } else if (sata) {
        ReportText(file, id.nonRotating ? "  Drive Type                              : SATA_SSD\n"
                                        : "  Drive Type                              : SATA_HDD\n");
    } else {
        ReportText(file, id.nonRotating ? "  Drive Type                              : SAS_SSD\n"
                                        : "  Drive Type                              : SAS_HDD\n");
    }
    return true;
}

int ReportBlock(Controller* c, const Entry& e, PalFile* file) {
    const DeviceIdentity& id = e.Identity();
    const uint32_t t = PeripheralType(id);
    const bool fromRaidPart = e.kind != EntryKind::Device;
    const PhysDiskRaidPart* raid = fromRaidPart ? &e.Disk().raid : nullptr;
    int result = 1;

    ReportLine(file, "\nDevice is a %s\n", DeviceTypeText(t));
    ReportLine(file, "  Enclosure #                             : %d\n", id.enclosureHandle);
    ReportLine(file, "  Slot #                                  : %d\n", id.slot);
    if (c->piSupported) {
        const uint32_t key = e.Key();
        ReportPiLines(c, &key, file);
    }
    const uint32_t high = static_cast<uint32_t>(id.sasAddress >> 32);
    const uint32_t low = static_cast<uint32_t>(id.sasAddress);
    ReportLine(file, "  SAS Address                             : %07x-%01x-%04x-%04x\n", high >> 4, high & 0xF,
               low >> 16, low & 0xFFFF);
    ReportLine(file, "  State                                   : %s", StateText(e));
    if (IsDisk(t)) {
        switch (id.blockLength) {
            case 0: break;
            case 512:
            case 1024:
            case 2048:
            case 4096:
                ReportLine(file, "  Size (in MB)/(in sectors)               : %lld/%lld\n",
                           static_cast<long long>(id.capacity >> 20), static_cast<long long>(id.lastLba));
                break;
            default: ReportText(file, "  Size (in MB)/(in sectors)               : ???" "/???\n"); break;
        }
    }
    const char* inquiry = reinterpret_cast<const char*>(id.inquiry);
    ReportChars(file, "  Manufacturer                            : ", raid ? raid->vendor : inquiry + 8, 8, false);
    ReportChars(file, "  Model Number                            : ", raid ? raid->product : inquiry + 16, 16, false);
    if (FruDisplayEnabled) result = DisplayFruInfo(c, e.Key(), &id, file);
    ReportChars(file, "  Firmware Revision                       : ", raid ? raid->revision : inquiry + 32, 4, false);
    ReportChars(file, "  Serial No                               : ", raid ? raid->serial : inquiry + 36, 20, true);
    if (id.unitSerialLength != 0) {
        const int n = static_cast<int>(id.unitSerialLength <= sizeof id.unitSerial ? id.unitSerialLength
                                                                                   : sizeof id.unitSerial);
        ReportLine(file, "  Unit Serial No(VPD)                     : %.*s\n", n, id.unitSerial);
    } else {
        ReportText(file, "  Unit Serial No(VPD)                     : N/A\n");
    }
    ReportIdentifier(file, id);
    if (!ReportProtocol(c, e, file)) ReportText(file, "\n");
    return result;
}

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

int DisplayPhysicalDevices(Controller* c, PalFile* file) {
    ReportSectionHeader(file, "Physical device information");
    uint32_t deviceCount = 0;
    if (QvsLib2GetDeviceCount(&c->adapter.adapterKey, &deviceCount) != kQvsOk) return 0;
    EntryTable table;
    if (!AddDevices(c, table, deviceCount, file) || !AddMembers(c, table) || !AddHotSpares(c, table)) return 0;
    if (table.count == 0) return 1;
    PalQSort(table.entries, table.count, sizeof(Entry), CompareLocation);
    ReportLine(file, "Initiator at ID #%d\n", c->adapter.scsiId);
    int result = 1;
    for (uint32_t i = 0; i < table.count; ++i) result = ReportBlock(c, table.entries[i], file);
    return result;
}
