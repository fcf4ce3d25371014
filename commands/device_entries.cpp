/*
 * Builds the table of drives and targets that the DISPLAY report and the JSON document read, and
 * names each entry's type and state. GatherDeviceEntries runs three walks in order: plain devices,
 * then members of enabled volumes, then hot spares. Each walk runs only when the one before it
 * completed. Every accepted record is copied into its own heap block, which the EntryTable takes
 * over and frees in its destructor. The entries are sorted by enclosure handle, then slot, only
 * after all three walks complete. ReadDeviceProtocol is separate: it reads the SAS device page for
 * one identity on request.
 */
#include "commands/device_entries.h"

#include "commands/controller.h"
#include "commands/report.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"

namespace {

// Caps only the plain devices stored; members and hot spares are never counted against it.
constexpr uint32_t kMaxDisplayedDevices = 512;

// Indexed by peripheral type 0 to 15; DeviceTypeText deals with every type above 15 before or
// after indexing.
const char* const kTypeNames[16] = {
    "Hard disk",          "Sequential access device",       "Printer",
    "Processor device",   "Write-once device",              "CD-ROM",
    "Scanner",            "Optical memory device",          "Medium changer",
    "Communications device", "Graphics arts pre-press device", "Graphics arts pre-press device",
    "Storage array controller", "Enclosure services device", "Simplified hard disk",
    "Optical card reader/writer"};

// qsort comparator over Entry elements: enclosure handle first, slot second. For example, 1:5
// sorts before 2:0, and 2:0 before 2:3. Equal locations return 0, so their final order is not
// fixed here.
int CompareLocation(const void* a, const void* b) {
    const DeviceIdentity& x = static_cast<const Entry*>(a)->Identity();
    const DeviceIdentity& y = static_cast<const Entry*>(b)->Identity();
    if (x.enclosureHandle != y.enclosureHandle) return x.enclosureHandle < y.enclosureHandle ? -1 : 1;
    if (x.slot != y.slot) return x.slot < y.slot ? -1 : 1;
    return 0;
}

// Records a walk gives are its own: each one taken goes into a block the
// table then holds.
template <typename Record>
bool AddCopy(EntryTable& table, EntryKind kind, const Record& record) {
    // One block sized for a Record. When it cannot be had, nothing is added. When table.Add
    // refuses, the copy stays with this local block rather than the table.
    PalBlock<Record> copy;
    if (!copy) return false;
    PalMemCpy(copy.get(), &record, sizeof record);
    return table.Add(kind, copy);
}

WalkResult AddDevices(Controller* c, EntryTable& table, PalFile* file) {
    uint32_t devices = 0, deviceCount = 0;
    bool stored = true;
    // Every step is counted, including unreadable ones and those past the cap, so the NOTE line
    // can give the full total. Returning stored ends the walk at the first copy that could not be
    // held.
    WalkResult result = ForEachDevice(&c->adapter.adapterKey, [&](const DeviceStep& step) {
        ++deviceCount;
        if (step.seen == Seen::Unknown) table.unidentified.Note(step.status, "Device Info");
        if (devices == kMaxDisplayedDevices || step.seen != Seen::Found) return true;
        // Devices with a nonzero volumeKey are left to the member walk. Type 31, the "unknown
        // device" of DeviceTypeText, is skipped. Neither kind uses up one of the 512 places.
        if (step.record->volumeKey != 0 || step.record->peripheralType == 31) return true;
        stored = AddCopy(table, EntryKind::Device, *step.record);
        ++devices;
        return stored;
    });
    // A failed copy is recorded in the walk result, so the caller sees the list as not fully held.
    if (!stored) result.Note(kQvsNoMemory, "memory for the device list");
    // Shown only when the cap was reached and the walk finished. For example, 600 devices found
    // gives "Displaying first 512 devices out of 600".
    if (result.Complete() && devices == kMaxDisplayedDevices) {
        ReportLine(file, "NOTE : Displaying first %d devices out of %d devices found\n \n", static_cast<int>(kMaxDisplayedDevices),
                  static_cast<int>(deviceCount));
    }
    return result;
}

// Shared by the member and hot-spare walks. The lambda reaches the walk as a plain visitor
// function plus a context pointer. A step with no record is passed over and the walk goes on; a
// failed copy stops it.
template <typename Step>
WalkResult AddDisks(EntryTable& table, EntryKind kind, WalkResult (*walk)(const uint32_t*, bool (*)(const Step&, void*), void*),
                    const uint32_t* adapterKey) {
    bool stored = true;
    auto add = [&](const Step& step) {
        if (step.record != nullptr) stored = AddCopy(table, kind, *step.record);
        return stored;
    };
    WalkResult result = walk(adapterKey, VisitorOf<Step, decltype(add)>(), &add);
    if (!stored) result.Note(kQvsNoMemory, "memory for the device list");
    return result;
}

}  // namespace

// Peripheral device type: the low five bits of the first SCSI inquiry byte.
uint32_t PeripheralType(const DeviceIdentity& identity) { return identity.inquiry[0] & 0x1F; }

// The same pair of types decides the Ready/Available split in StateText.
bool IsDisk(uint32_t t) { return t == 0x00 || t == 0x14; }

// 0x14 is greater than 0x0F, so it skips the table and reaches its own check: 0x14 gives "Hard
// disk", while 0x10 gives "unknown Device".
const char* DeviceTypeText(uint32_t t) {
    if (t == 0x1D) return "other";
    if (t == 0x1F) return "unknown device";
    if (t <= 0x0F) return kTypeNames[t];
    if (t == 0x14) return "Hard disk";
    return "unknown Device";
}

// Each text carries its trailing newline because the report prints it as the end of a line. The
// offline state is split further by offlineReason; reason 2 and any unlisted reason give OFLU.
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

// Hot spares and members take their state from their own records. A plain device that is not a
// disk is Standby. A disk is Ready only with 512- or 4096-byte blocks; for example, 520 gives
// Available.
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


// When a walk is incomplete, the later walks and the sort are skipped. The entries gathered so far
// stay in the table, unsorted, and its destructor frees them.
WalkResult GatherDeviceEntries(Controller* c, EntryTable& table, PalFile* file) {
    const uint32_t* key = &c->adapter.adapterKey;
    WalkResult result = AddDevices(c, table, file);
    if (result.Complete()) result = AddDisks<MemberStep>(table, EntryKind::Member, ForEachEnabledMember, key);
    if (result.Complete()) result = AddDisks<HotSpareStep>(table, EntryKind::HotSpare, ForEachHotSpare, key);
    if (result.Complete() && table.count != 0) PalQSort(table.entries, table.count, sizeof(Entry), CompareLocation);
    return result;
}

// Reads SAS device page 0 addressed by the device handle. A failed read zeroes the buffer, so the
// info word reads 0 and gives Undetermined rather than stale bytes. Either SATA bit gives Sata
// whatever else is set; any other nonzero word gives Sas.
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
