#include "commands/in_use_guard.h"

#include "commands/controller.h"
#include "commands/device_lists.h"
#include "commands/os_device.h"
#include "commands/run_options.h"
#include "platform/pal.h"

namespace {

// Long enough for a mount point deep in a tree; a longer one is cut, which
// still says what holds the disk.
constexpr uint32_t kFindingSize = 320;
constexpr uint32_t kReasonSize = kFindingSize + 96;
constexpr uint32_t kSubjectSize = 32;
constexpr const char* kDevicesUnread = "The controller's devices could not be read to see whether they are in use";

// The refusal, or with --force the warning; true when the command goes on.
bool MayGoOn(const char* reason) {
    if (IsForced()) {
        PalPrintf("WARNING: %s; going on as --force asks.\n", reason);
        return true;
    }
    PalPrintf("QUILLARC: %s. Nothing was changed.\n", reason);
    return false;
}

// subject names the disk the way the user named it, e.g. "Volume 286".
bool MayChange(Controller* c, uint32_t bus, uint32_t target, const char* subject) {
    OsDevice device{};
    if (!FindOsDevice(c, bus, target, &device)) return true;
    char finding[kFindingSize];
    if (!FindOsUse(device, finding, sizeof finding)) return true;
    char reason[kReasonSize];
    PalSprintf(reason, sizeof reason, "%s (/dev/%s) is in use: %s", subject, device.name, finding);
    return MayGoOn(reason);
}

bool MayChangeVolumeAt(Controller* c, uint32_t id, uint32_t bus, uint32_t target) {
    char subject[kSubjectSize];
    PalSprintf(subject, sizeof subject, "Volume %u", static_cast<unsigned>(id));
    return MayChange(c, bus, target, subject);
}

// The volumes the host sees are among its devices, at its bus and target:
// the devices that carry a volume's key. They are what the library already
// holds, so the check sends the firmware nothing before the questions.
template <typename Visit>
bool EveryHostVolumeMayChange(Controller* c, Visit mayChange) {
    bool clear = true;
    const WalkResult walked = ForEachDevice(&c->adapter.adapterKey, [&](const DeviceStep& step) {
        if (step.record != nullptr && step.record->volumeKey != 0 && !mayChange(step.record->identity)) clear = false;
        return true;
    });
    if (!walked.Complete()) return MayGoOn(kDevicesUnread);
    return clear;
}

}  // namespace

bool MayChangeVolume(Controller* c, const VolumeInfo& volume) {
    if constexpr (!kChecksDisksInUse) return true;
    return MayChangeVolumeAt(c, volume.devHandle, volume.bus, volume.target);
}

bool MayChangeDrive(Controller* c, const DeviceIdentity& drive) {
    if constexpr (!kChecksDisksInUse) return true;
    char subject[kSubjectSize];
    PalSprintf(subject, sizeof subject, "Drive %u:%u", static_cast<unsigned>(drive.enclosureHandle),
               static_cast<unsigned>(drive.slot));
    return MayChange(c, drive.bus, drive.target, subject);
}

bool MayChangeEveryVolume(Controller* c) {
    if constexpr (!kChecksDisksInUse) return true;
    return EveryHostVolumeMayChange(c, [&](const DeviceIdentity& volume) {
        return MayChangeVolumeAt(c, volume.devHandle, volume.bus, volume.target);
    });
}

bool MayChangeVolumeWithId(Controller* c, uint32_t id) {
    if constexpr (!kChecksDisksInUse) return true;
    return EveryHostVolumeMayChange(c, [&](const DeviceIdentity& volume) {
        return volume.devHandle != id || MayChangeVolumeAt(c, id, volume.bus, volume.target);
    });
}

bool MayChangeDrives(Controller* c, char* const* words, uint32_t count) {
    if constexpr (!kChecksDisksInUse) return true;
    bool clear = true;
    DeviceInfo device{};
    for (uint32_t i = 0; i < count; ++i) {
        WalkResult unread;
        const Seen found = FindDeviceAt(c, words[i], &device, &unread);
        if (found == Seen::Unknown) return MayGoOn(kDevicesUnread);
        if (found == Seen::Found && !MayChangeDrive(c, device.identity)) clear = false;
    }
    return clear;
}
