/*
 * Reads one controller through the library into a ControllerView. ReadController fetches the
 * driver's adapter info and PCI address, optionally rescans, then reads the volumes with their
 * members, then the whole device table. ReadVolumes must run before ReadDrives, because a member
 * drive gets its volume id by matching keys against the collected members. A failed read is
 * classed as Down when the adapter state shows fault, reset or silence, and as Unreadable
 * otherwise. ControllerAddress and NameOsDevices use the same library for the PCI name and the
 * /dev name of an event's drive or volume.
 */
#include "tools/monitor/controller_reader.h"

#include <cstdio>

#include "commands/background_op.h"
#include "commands/controller.h"
#include "commands/device_entries.h"
#include "commands/os_device.h"
#include "commands/volume_health.h"
#include "commands/object_walk.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"
#include "lib/api/wire/pci_location.h"

namespace monitor {

namespace {

// Cuts at the first NUL, turns each control or non-ASCII byte into '?', and trims spaces at both
// ends. For example, "  AB\tC  " becomes "AB?C", and a field of only spaces becomes "".
std::string Trimmed(const char* text, size_t width) {
    std::string s(text, width);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    // Names and serial numbers come from the drives and end up in log lines,
    // mails and arguments: nothing in them may start a line of its own.
    for (char& ch : s)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F) ch = '?';
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string PciAddress(const AdapterInfo& info) {
    DriverRecord record{};
    // The segment is 0 when the driver record cannot be read; bus, device and function come from
    // the decoded location. For example, segment 0 and bus 0x3b give "0000:3b:00.0".
    const uint32_t segment = QvsLib2GetDriverRecord(&info.adapterKey, &record) == kQvsOk ? record.pciSegment : 0;
    const pciloc::Parts at = pciloc::Decode(info.pciLocation);
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%02x:%02x.%x", segment, at.bus, at.device, at.function);
    return text;
}

// A failed state query means not responding. The fault code is set only in fault and cleared
// otherwise. An answering adapter gives Ok, and the caller then goes on reading.
Reach ReachOfDown(uint32_t index, uint32_t& faultCode) {
    AdapterState state{};
    if (QvsLib2GetAdapterState(index, nullptr, &state) != kQvsOk) return Reach::NotResponding;
    faultCode = state.state == kAdapterFault ? state.faultCode : 0;
    switch (state.state) {
        case kAdapterFault: return Reach::Fault;
        case kAdapterInReset: return Reach::InReset;
        case kAdapterAnswering: return Reach::Ok;
        default: return Reach::NotResponding;
    }
}

const char* VolumeStateWord(uint32_t state) {
    switch (state) {
        case page::vol0::kStateMissing: return "missing";
        case page::vol0::kStateFailed: return "failed";
        case page::vol0::kStateInitializing: return "initializing";
        case page::vol0::kStateOnline: return "online";
        case page::vol0::kStateDegraded: return "degraded";
        case page::vol0::kStateOptimal: return "optimal";
        default: return "unknown";
    }
}

// Both online and degraded members count as online. An offline member is split by its offline
// reason into missing, failed or offline.
const char* MemberStateWord(const PhysDiskMemberPart& m) {
    switch (m.state) {
        case page::disk0::kStateOptimal: return drive_state::kOptimal;
        case page::disk0::kStateOnline:
        case page::disk0::kStateDegraded: return drive_state::kOnline;
        case page::disk0::kStateRebuilding: return drive_state::kRebuilding;
        case page::disk0::kStateHotSpare: return drive_state::kHotSpare;
        case page::disk0::kStateOffline:
            switch (m.offlineReason) {
                case 1: return drive_state::kMissing;
                case 3:
                case 6: return drive_state::kFailed;
                default: return drive_state::kOffline;
            }
        default: return drive_state::kOther;
    }
}

// A hot spare the firmware took offline is not counted as a spare by ReadDrives. A plain device is
// ready only when its peripheral type is a disk.
const char* DriveStateWord(const Entry& e) {
    switch (e.kind) {
        case EntryKind::Member: return MemberStateWord(e.Disk().member);
        case EntryKind::HotSpare:
            // A spare the firmware took offline is reported for what it is.
            return e.Disk().member.state == page::disk0::kStateOffline ? MemberStateWord(e.Disk().member)
                                                                         : drive_state::kHotSpare;
        case EntryKind::Device: break;
    }
    return IsDisk(PeripheralType(e.Identity())) ? drive_state::kReady : drive_state::kOther;
}

// The words of events and metrics, in the order of BackgroundOp.
const char* const kOperationWords[kBackgroundOpCount] = {"resync", "consistency_check", "capacity_expansion",
                                                         "background_init", ""};

DriveView DriveOf(const DeviceIdentity& id) {
    DriveView d;
    if (id.enclosureHandle != 0) {
        d.enclosure = id.enclosureHandle;
        d.bay = id.slot;
    }
    // The length is clamped to the buffer, so a reported length larger than the field never reads
    // past it.
    uint32_t length = id.unitSerialLength < sizeof id.unitSerial ? id.unitSerialLength : sizeof id.unitSerial;
    d.serial = Trimmed(id.unitSerial, length);
    d.host = HostAddress{id.bus, id.target};
    return d;
}

// One volume and its members; false when a member could not be read.
bool ReadVolume(const VolumeInfo& info, VolumeView& v, std::vector<DriveView>& members) {
    v.id = info.devHandle;
    v.wwid = info.wwid;
    v.name = Trimmed(info.name, sizeof info.name);
    v.state = VolumeStateWord(info.status.volumeState);
    v.inactive = info.status.inactive != 0;
    v.host = HostAddress{info.bus, info.target};
    const VolumeVerdict verdict = JudgeVolume(info.status);
    v.health = static_cast<int>(verdict.health);
    bool complete = true;
    bool rebuilding = false;
    // Stops at the first member that could not be read. v and members then hold what was read so
    // far and the volume is reported incomplete. Any unhealthy member raises health from 0 to 1,
    // but never lowers it.
    ForEachMember(info, [&](const MemberStep& step) {
        if (step.record == nullptr) {
            complete = false;
            return false;
        }
        ++v.members;
        if (MemberHealthy(step.record->member)) {
            ++v.membersOnline;
        } else if (v.health == 0) {
            v.health = 1;
        }
        if (step.record->member.state == page::disk0::kStateRebuilding) rebuilding = true;
        DriveView d = DriveOf(step.record->identity);
        d.state = MemberStateWord(step.record->member);
        d.volume = v.id;
        members.push_back(d);
        return true;
    });
    const BackgroundOp op = CurrentBackgroundOp(info.status);
    // The firmware rebuilds a member by resynchronising the volume onto it.
    v.operation = op == BackgroundOp::Resync && rebuilding ? "rebuild" : kOperationWords[static_cast<int>(op)];
    // For example, 1000 total blocks with 250 remaining gives progress 75 and ratio 0.75.
    // Remaining blocks above the total are clamped, giving 0%. A running operation with no total
    // gives progress 0.
    if (op != BackgroundOp::None && info.status.totalBlocks != 0) {
        const uint64_t total = info.status.totalBlocks;
        const uint64_t left = info.status.blocksRemaining < total ? info.status.blocksRemaining : total;
        v.progress = static_cast<int>((total - left) * 100 / total);
        v.ratio = static_cast<double>(total - left) / static_cast<double>(total);
    } else if (op != BackgroundOp::None) {
        v.progress = 0;
    }
    return complete;
}

bool ReadVolumes(Controller& c, ControllerView& view, std::vector<DriveView>& members) {
    uint32_t count = 0;
    // A failed count makes the whole read incomplete. Members of all volumes accumulate into one
    // list for ReadDrives.
    if (!CountVolumes(&c.adapter.adapterKey, &count).Complete()) return false;
    bool complete = true;
    ForEachVolume(&c.adapter.adapterKey, count, [&](const VolumeStep& step) {
        VolumeView v;
        if (step.record == nullptr || !ReadVolume(*step.record, v, members)) {
            complete = false;
            return false;
        }
        view.volumes.push_back(v);
        return true;
    });
    return complete;
}

bool ReadDrives(Controller& c, ControllerView& view, const std::vector<DriveView>& members) {
    EntryTable table;
    if (!GatherDeviceEntries(&c, table, nullptr).Complete()) return false;
    for (uint32_t i = 0; i < table.count; ++i) {
        const Entry& e = table.entries[i];
        DriveView d = DriveOf(e.Identity());
        d.state = DriveStateWord(e);
        if (e.kind != EntryKind::Device) d.physDisk = e.Disk().raid.physDiskNumber;
        // Only spares in the hot-spare state count toward hotSpares.
        if (e.kind == EntryKind::HotSpare && d.state == drive_state::kHotSpare) ++view.hotSpares;
        if (e.kind == EntryKind::Member) {
            for (const DriveView& m : members)
                if (m.Key() == d.Key()) d.volume = m.volume;
        }
        view.drives.push_back(d);
    }
    return true;
}

}  // namespace

std::string ControllerAddress(uint32_t index) {
    AdapterInfo info{};
    const QvsLib2Status status = QvsLib2GetAdapterInfo(index, nullptr, &info, sizeof info);
    // Any other status means the driver does not list the index, and the empty string stands for
    // no address.
    if (status != kQvsOk && status != kQvsAdapterDown && status != kQvsAdapterUnreadable) return "";
    return PciAddress(info);
}

void NameOsDevices(const AdapterInfo& adapter, const ControllerView& view, Event* first, Event* end) {
    Controller c{};
    c.adapter = adapter;
    c.index = view.index;
    // An event's drive is found by comparing place strings. The drive's host address is tried
    // first, then the volume's. osDevice is set only when a device is found.
    for (Event* e = first; e != end; ++e) {
        const DriveView* drive = nullptr;
        for (const DriveView& d : view.drives)
            if (!e->drive.empty() && d.Place() == e->drive) drive = &d;
        const VolumeView* volume = e->volumeId != 0 ? view.Volume(e->volumeId) : nullptr;
        if (drive == nullptr && volume == nullptr) continue;
        // A member drive is seen by the host only through its volume: the
        // volume's device is what the event is about then.
        OsDevice device;
        if ((drive != nullptr && FindOsDevice(&c, drive->host.bus, drive->host.target, &device)) ||
            (volume != nullptr && FindOsDevice(&c, volume->host.bus, volume->host.target, &device))) {
            e->osDevice = std::string("/dev/") + device.name;
        }
    }
}

ReadOutcome ReadController(uint32_t index, bool rescan, ControllerView& view, AdapterInfo& info, std::string& why) {
    view.index = index;
    view.volumes.clear();
    view.drives.clear();
    view.hotSpares = 0;
    view.faultCode = 0;
    info = AdapterInfo{};
    QvsLib2Status status = QvsLib2GetAdapterInfo(index, nullptr, &info, sizeof info);
    // A controller that does not answer is still named where it sits: the
    // driver's record of it needs nothing from its firmware.
    const bool listed = status == kQvsOk || status == kQvsAdapterDown || status == kQvsAdapterUnreadable;
    if (listed) view.pciAddress = PciAddress(info);
    // The rescan's status replaces the info status, so a failed rescan ends the read like a failed
    // lookup.
    if (status == kQvsOk && rescan) status = QvsLib2RescanAdapter(&info.adapterKey);
    // If the state query says the adapter answers after all, the read still falls through to the
    // status check below and is reported as unreadable.
    if (status == kQvsAdapterDown || status == kQvsAdapterUnreadable) {
        view.reach = ReachOfDown(index, view.faultCode);
        if (view.reach != Reach::Ok) return ReadOutcome::Down;
    }
    if (status != kQvsOk) {
        char text[64];
        std::snprintf(text, sizeof text, "library status %#010x", status);
        why = text;
        return ReadOutcome::Unreadable;
    }
    view.reach = Reach::Ok;
    Controller c{};
    c.adapter = info;
    c.index = index;
    std::vector<DriveView> members;
    // Partial volumes and drives may stay in view on failure. The adapter state is asked again to
    // tell a controller that went down mid-read from one that only failed a read.
    if (!ReadVolumes(c, view, members) || !ReadDrives(c, view, members)) {
        view.reach = ReachOfDown(index, view.faultCode);
        if (view.reach != Reach::Ok) return ReadOutcome::Down;
        why = "a volume, member or drive could not be read";
        return ReadOutcome::Unreadable;
    }
    return ReadOutcome::Complete;
}

}  // namespace monitor
