#include "emu/engine/drive_changes.h"

#include <algorithm>
#include <set>
#include <utility>

#include "emu/engine/event_log.h"
#include "emu/engine/raid_engine.h"
#include "emu/model/topology_fill.h"
#include "emu/model/topology_values.h"

namespace emu {

namespace {

namespace ds = raid::disk_state;
namespace why = raid::offline_reason;

Device* DriveAt(Adapter& a, uint16_t enclosure, uint16_t slot) {
    for (auto& d : a.devices)
        if (!d.enclosureProcessor && d.enclosureHandle == enclosure && d.slot == slot) return &d;
    return nullptr;
}

// Handles go upwards from the highest one a device, expander or physical
// disk holds, so that a drive pushed in does not take the handle a host may
// still hold for a drive that left; only past the top are gaps reused.
// 0 when every handle is taken.
uint16_t NewDeviceHandle(const Adapter& a) {
    std::set<uint32_t> taken;
    for (const auto& d : a.devices) taken.insert(d.handle);
    for (const auto& e : a.expanders) taken.insert(e.handle);
    for (const auto& pd : a.physDisks) taken.insert(pd.handle);
    const uint32_t above = taken.empty() ? 1 : *taken.rbegin() + 1;
    for (const auto& v : a.volumes) taken.insert(v.handle);
    for (uint32_t h = above; h < 0xFFFF; ++h)
        if (!taken.count(h)) return static_cast<uint16_t>(h);
    for (uint32_t h = 1; h < above && h < 0xFFFF; ++h)
        if (!taken.count(h)) return static_cast<uint16_t>(h);
    return 0;
}

// The volume follows its member; an inactive one takes its state from its
// members when it is activated.
void LoseMember(Adapter& a, Volume& v, PhysDisk& pd, uint8_t reason) {
    raid::SetDiskState(a, pd, v.handle, ds::kOffline, reason);
    if (raid::IsActive(v)) raid::MembersChanged(a, v);
}

}  // namespace

bool PullDrive(Adapter& a, uint16_t enclosure, uint16_t slot) {
    Device* d = DriveAt(a, enclosure, slot);
    if (!d) return false;
    Device gone = std::move(*d);
    a.devices.erase(a.devices.begin() + (d - a.devices.data()));
    PhysDisk* pd = FindPhysDiskByHandle(a, gone.handle);
    if (!pd) return true;
    if (Volume* v = raid::VolumeOfDisk(a, pd->number)) {
        // The other members' metadata still describe the drive.
        pd->missingDrive = std::move(gone);
        LoseMember(a, *v, *pd, why::kMissing);
        return true;
    }
    // A spare (or a disk that failed as one) was recorded on its own drive only.
    LogEvent(a, EventLocale::HotSpare, EventCode::HotSpareDeleted, {0, pd->number, pd->handle, pd->hotSparePool, 0, 0});
    a.physDisks.erase(a.physDisks.begin() + (pd - a.physDisks.data()));
    return true;
}

// A drive whose serial matches a missing member is still only a free drive:
// the firmware does not put it back into its volume by itself, because the
// data on it are as old as the moment it left. The administrator decides,
// e.g. by making it a hot spare, which then takes the member's place and is
// rebuilt.
bool InsertDrive(Adapter& a, Device device) {
    if (device.enclosureProcessor || DriveAt(a, device.enclosureHandle, device.slot)) return false;
    device.handle = NewDeviceHandle(a);
    if (device.handle == 0) return false;
    FillDeviceDefaults(a, device);
    // Checked as a topology is, so that the state it is saved in reads back.
    Model trial;
    trial.adapters.push_back(a);
    std::vector<Device>& devices = trial.adapters[0].devices;
    devices.insert(std::upper_bound(devices.begin(), devices.end(), device.handle,
                                    [](uint16_t h, const Device& x) { return h < x.handle; }),
                   std::move(device));
    try {
        CheckModel(trial);
    } catch (const TopologyError&) {
        return false;
    }
    a.devices = std::move(devices);
    return true;
}

bool FailDrive(Adapter& a, uint16_t enclosure, uint16_t slot) {
    const Device* d = DriveAt(a, enclosure, slot);
    if (!d) return false;
    PhysDisk* pd = FindPhysDiskByHandle(a, d->handle);
    // The firmware keeps nothing on a drive outside its configuration: it
    // passes the host's requests on, and the drive answers them as it can.
    if (!pd) return true;
    if (Volume* v = raid::VolumeOfDisk(a, pd->number)) {
        LoseMember(a, *v, *pd, why::kFailed);
        return true;
    }
    // No longer a spare, but still a physical disk until it is released.
    raid::SetDiskState(a, *pd, 0, ds::kOffline, why::kFailed);
    pd->hotSparePool = 0;
    return true;
}

}  // namespace emu
