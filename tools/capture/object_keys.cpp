// The library's keys of an adapter's objects, found through its lists:
// host devices, the members of every volume (foreign ones included) and the
// hot spares. RAID physical disks are hidden from host I/O, so they are
// reached by their physical-disk keys.
#include <cstdio>
#include <string>

#include "commands/object_walk.h"
#include "lib/api/qvslib2.h"
#include "tools/capture/capture.h"

namespace capture {

ObjectKeys CollectObjectKeys(uint32_t adapterKey) {
    ObjectKeys keys;
    keys.adapter = adapterKey;
    constexpr uint32_t kVolumeDevice = 29;
    // A capture that left out what it could not read would be a copy of
    // another machine: the first list that cannot be read ends it.
    WalkResult unidentified;
    keys.unread = ForEachDevice(&adapterKey, [&](const DeviceStep& step) {
        if (step.seen == Seen::Unknown) unidentified.Note(step.status, "Device Info");
        if (step.seen != Seen::Found || step.record->peripheralType == kVolumeDevice) return true;
        keys.drives[step.record->identity.devHandle] = step.record->deviceKey;
        keys.capacities[step.record->identity.devHandle] = {step.record->identity.lastLba,
                                                            step.record->identity.blockLength};
        return true;
    });
    keys.unread.Note(unidentified);
    uint32_t count = 0;
    if (keys.unread.Complete()) keys.unread = CountVolumes(&adapterKey, &count);
    if (keys.unread.Complete()) {
        keys.unread = ForEachVolume(&adapterKey, count, [&](const VolumeStep& step) {
            if (step.record == nullptr) return true;
            keys.volumes[step.record->devHandle] = step.record->volumeKey;
            const WalkResult members = ForEachMember(*step.record, [&](const MemberStep& member) {
                if (member.record != nullptr) keys.drives[member.record->raid.devHandle] = member.record->physDiskKey;
                return true;
            });
            keys.unread.Note(members);
            return keys.unread.Complete();
        });
    }
    if (keys.unread.Complete()) {
        keys.unread = ForEachHotSpare(&adapterKey, [&](const HotSpareStep& step) {
            if (step.record != nullptr) keys.drives[step.record->raid.devHandle] = step.record->physDiskKey;
            return true;
        });
    }
    if (!keys.unread.Complete()) {
        char status[16];
        std::snprintf(status, sizeof status, "%#010x", keys.unread.status);
        throw CaptureError(std::string("the controller's ") + keys.unread.what + " could not be read (QVSLIB Status = " +
                           status + ")");
    }
    return keys;
}

}  // namespace capture
