#include "commands/set_online_offline.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/controller.h"
#include "commands/device_lists.h"
#include "commands/in_use_guard.h"
#include "commands/run_options.h"
#include "commands/unconfirmed.h"
#include "commands/object_walk.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

constexpr uint32_t kDiskOffline = 2;
constexpr uint32_t kDiskOnline = 3;
constexpr uint32_t kDiskRebuilding = 6;
constexpr uint32_t kDiskOptimal = 7;
constexpr uint32_t kOfflineRequested = 5;
constexpr uint32_t kVolumeOptimal = 5;

constexpr const char* kNoResources = "QUILLARC: Insufficient resources, couldn't complete command!\n";

// The part both commands share: arguments, the drive's place, and the
// refusals for a plain drive and a hot spare. False after a refusal or a
// list that could not be read. Else *member says whether disk holds the
// member's record: absent for an empty bay, or a member that failed by
// itself, whose location the controller no longer reports.
bool FindMember(Controller* c, uint32_t argc, char** argv, const char* usage, uint32_t& encl, uint32_t& bay,
                PhysDiskInfo& disk, bool* member) {
    if (argc != 4) {
        PalPrintf("%s\n", usage);
        return false;
    }
    if (!ParseDriveArgument(c, argv[3], usage, "Exiting CmndSetOffline \n", &encl, &bay)) return false;
    PalBlock<DeviceInfo> device;
    PalBlock<HotSpareInfo> spare;
    if (!device || !spare) {
        PalPrintf("%s", kNoResources);
        return false;
    }
    switch (GetDeviceInfoFromEncBayNum(c, argv[3], device.get())) {
        case Seen::Found: PalPrintf("QUILLARC: Drive specified by %s is a Bare disk.\n", argv[3]); return false;
        case Seen::Unknown: return false;
        case Seen::Absent: break;
    }
    switch (GetPhysDiskInfoFromEncBayNum(c, argv[3], &disk)) {
        case Seen::Found: *member = true; return true;
        case Seen::Unknown: return false;
        case Seen::Absent: break;
    }
    *member = false;
    switch (GetHotSpareInfoFromEncBayNum(c, argv[3], spare.get())) {
        case Seen::Found: PalPrintf("QUILLARC: Drive specified by %s is a Hotspare\n", argv[3]); return false;
        case Seen::Unknown: return false;
        case Seen::Absent: return true;
    }
    return false;
}

// After an offline or online request the controller did not confirm: Found
// when a fresh read shows the drive as the request would leave it (taken
// offline on request when offline is true, anything else when false).
Seen SeenOffline(uint32_t diskKey, bool offline) {
    PhysDiskInfo now{};
    WalkResult unread;
    if (PhysDiskByKey(&diskKey, &now, &unread) != Seen::Found) return Seen::Unknown;
    const bool isOffline = now.member.state == kDiskOffline && now.member.offlineReason == kOfflineRequested;
    return isOffline == offline ? Seen::Found : Seen::Absent;
}

int TakeOffline(const PhysDiskInfo& member) {
    if (IsDryRun()) {
        char what[96];
        PalSprintf(what, sizeof what, "the drive specified by %u:%u would be set offline",
                   static_cast<unsigned>(member.identity.enclosureHandle), static_cast<unsigned>(member.identity.slot));
        return ReportDryRun(what);
    }
    const QvsLib2Status status = QvsLib2RaidAction(&member.physDiskKey, raidaction::kDiskOffline);
    if (status == kQvsOk) {
        PalPrintf("QUILLARC: Physical disk set to Offline successfully.\n");
        return 1;
    }
    if (QvsLib2OutcomeUnknown(status)) {
        ReportUnconfirmed("the request to set the drive offline", SeenOffline(member.physDiskKey, true),
                          "the drive is now offline", "the drive is not offline");
        return 0;
    }
    PalDebugPrintf(4, "QUILLARC: failure setting the Physical disk Offline; QVSLIB Status = %#010x \n", status);
    PrintLastIocStatus();
    PalPrintf("QUILLARC: Setting Physical disk offline failed .\n");
    return 0;
}

bool HoldsCopy(const MemberStep& step) {
    return step.record != nullptr &&
           (step.record->member.state == kDiskOnline || step.record->member.state == kDiskOptimal);
}

// A stripe fails with any of its drives. A mirror keeps its data while every
// other member holds its copy; with one already gone (or being rebuilt, or
// unreadable) another loss may take data the host is using. A type not known
// here is taken as a stripe.
bool LeavesVolumeUnprotected(const VolumeInfo& volume, uint32_t memberIndex) {
    const uint32_t type = volume.volumeType;
    if (type != page::vol0::kTypeRaid1 && type != page::vol0::kTypeRaid1E && type != page::vol0::kTypeRaid10)
        return true;
    bool othersHoldCopies = true;
    ForEachMember(volume, [&](const MemberStep& step) {
        if (step.index != memberIndex) othersHoldCopies = HoldsCopy(step);
        return othersHoldCopies;
    });
    return !othersHoldCopies;
}

constexpr int kNoMatch = -1;

// Walks the members of one volume for the drive at encl:bay; a matching
// member of an optimal volume, or one being rebuilt, is taken offline.
// The command's result once a member matched, else kNoMatch; *unread notes a
// member that could not be read.
int OfflineInVolume(Controller* c, const VolumeInfo& volume, uint32_t encl, uint32_t bay, WalkResult* unread) {
    int result = kNoMatch;
    const WalkResult walked = ForEachMember(volume, [&](const MemberStep& step) {
        if (step.record == nullptr) return true;
        const PhysDiskInfo& member = *step.record;
        // The lookup matched the low 16 bits of each number; so does the scan,
        // or 65538:1 would be found there and then not be available here.
        if (member.identity.enclosureHandle != static_cast<uint16_t>(encl) ||
            member.identity.slot != static_cast<uint16_t>(bay))
            return true;
        if (volume.status.volumeState != kVolumeOptimal && member.member.state != kDiskRebuilding) {
            PalPrintf("QUILLARC: The volume is not in a valid state to make the physical disk to Offline!\n");
            result = 0;
        } else if (kChecksDisksInUse && LeavesVolumeUnprotected(volume, step.index) && !MayChangeVolume(c, volume)) {
            result = 0;
        } else {
            result = TakeOffline(member);
        }
        return false;
    });
    unread->Note(walked);
    return result;
}

}  // namespace

int CmndSetOffline(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    uint32_t encl = 0, bay = 0;
    PalBlock<PhysDiskInfo> disk;
    if (!disk) {
        PalPrintf("%s", kNoResources);
        return 0;
    }
    bool member = false;
    if (!FindMember(c, argc, argv, UsageOf("SETOFFLINE"), encl, bay, *disk, &member)) return 0;
    if (member && disk->member.state == kDiskOffline && disk->member.offlineReason == kOfflineRequested) {
        PalPrintf("QUILLARC: Physical disk is already set to Offline state .\n");
        return 1;
    }
    uint32_t count = 0;
    WalkResult unread = CountVolumes(&c->adapter.adapterKey, &count);
    if (!unread.Complete()) {
        ReportUnread(unread);
        return 0;
    }
    int result = kNoMatch;
    const WalkResult volumes = ForEachVolume(&c->adapter.adapterKey, count, [&](const VolumeStep& step) {
        if (step.record != nullptr) result = OfflineInVolume(c, *step.record, encl, bay, &unread);
        return result == kNoMatch;
    });
    if (result != kNoMatch) return result;
    // The drive may be the member that could not be read.
    unread.Note(volumes);
    if (!unread.Complete()) {
        ReportUnread(unread);
        return 0;
    }
    PalPrintf("QUILLARC: Drive specified by \"%s\" is not available!\n", argv[3]);
    return 0;
}

int CmndSetOnline(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    uint32_t encl = 0, bay = 0;
    PalBlock<PhysDiskInfo> disk;
    if (!disk) {
        PalPrintf("%s", kNoResources);
        return 0;
    }
    // No member found leaves no state, which is refused below: "not
    // available" would be wrong for a failed member that is still there.
    bool member = false;
    if (!FindMember(c, argc, argv, UsageOf("SETONLINE"), encl, bay, *disk, &member)) return 0;
    const uint32_t state = member ? disk->member.state : 0;
    if (state == kDiskOffline && disk->member.offlineReason == kOfflineRequested) {
        if (IsDryRun()) {
            char what[96];
            PalSprintf(what, sizeof what, "the drive specified by %s would be set online", argv[3]);
            return ReportDryRun(what);
        }
        const QvsLib2Status status = QvsLib2RaidAction(&disk->physDiskKey, raidaction::kDiskOnline);
        if (status == kQvsOk) {
            PalPrintf("QUILLARC: Physical disk is set to Online successfully.\n");
            return 1;
        }
        if (QvsLib2OutcomeUnknown(status)) {
            ReportUnconfirmed("the request to bring the drive online", SeenOffline(disk->physDiskKey, false),
                              "the drive is no longer offline", "the drive is still offline");
            return 0;
        }
        PalDebugPrintf(4, "QUILLARC: failure setting the Physical disk Online; QVSLIB Status = %#010x \n", status);
        PrintLastIocStatus();
        PalPrintf("QUILLARC: Setting Physical disk online failed .\n");
        return 0;
    }
    if (state == kDiskOnline || state == kDiskOptimal) {
        PalPrintf("QUILLARC: Drive specified by %s is already in Online state.\n", argv[3]);
        return 1;
    }
    PalPrintf("QUILLARC: Drive specified by %s is not in a valid state to be brought online.\n", argv[3]);
    return 0;
}
