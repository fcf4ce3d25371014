#include "commands/in_use_guard.h"

#include "commands/device_lists.h"
#include "commands/os_device.h"
#include "commands/run_options.h"
#include "commands/volume_walk.h"
#include "platform/pal.h"

namespace {

// Long enough for a mount point deep in a tree; a longer one is cut, which
// still says what holds the disk.
constexpr uint32_t kFindingSize = 320;
constexpr uint32_t kReasonSize = kFindingSize + 96;
constexpr const char* kDrivesUnread = "The controller's drives could not be read to see whether they are in use";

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

}  // namespace

bool MayChangeVolume(Controller* c, const VolumeInfo& volume) {
    if constexpr (!kChecksDisksInUse) return true;
    char subject[32];
    PalSprintf(subject, sizeof subject, "Volume %u", static_cast<unsigned>(volume.devHandle));
    return MayChange(c, volume.bus, volume.target, subject);
}

bool MayChangeDrive(Controller* c, const DeviceIdentity& drive) {
    if constexpr (!kChecksDisksInUse) return true;
    char subject[32];
    PalSprintf(subject, sizeof subject, "Drive %u:%u", static_cast<unsigned>(drive.enclosureHandle),
               static_cast<unsigned>(drive.slot));
    return MayChange(c, drive.bus, drive.target, subject);
}

bool MayChangeEveryVolume(Controller* c) {
    if constexpr (!kChecksDisksInUse) return true;
    uint32_t count = 0;
    if (CountVolumes(c, &count) != kQvsOk)
        return MayGoOn("The volumes could not be counted to see whether they are in use");
    bool clear = true;
    ForEachVolume(c, count, [&](const VolumeStep& step) {
        if (step.status == kQvsConfigNoSuchPage) return true;
        if (step.record != nullptr) {
            if (!MayChangeVolume(c, *step.record)) clear = false;
            return true;
        }
        char reason[96];
        PalSprintf(reason, sizeof reason, "The volume at index %u could not be read to see whether it is in use",
                   static_cast<unsigned>(step.index));
        if (!MayGoOn(reason)) clear = false;
        return true;
    });
    return clear;
}

bool MayChangeDrives(Controller* c, char* const* words, uint32_t count) {
    if constexpr (!kChecksDisksInUse) return true;
    bool clear = true;
    DeviceInfo device{};
    for (uint32_t i = 0; i < count; ++i) {
        const DriveLookup found = FindDeviceAt(c, words[i], &device);
        if (found == DriveLookup::Unread) return MayGoOn(kDrivesUnread);
        if (found == DriveLookup::Found && !MayChangeDrive(c, device.identity)) clear = false;
    }
    return clear;
}
