#include "commands/set_online_offline.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/controller.h"
#include "commands/device_lists.h"
#include "commands/in_use_guard.h"
#include "commands/run_options.h"
#include "commands/volume_walk.h"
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
// refusals for a plain drive and a hot spare. False after a refusal. Else
// disk holds the member's record, or stays zero-filled when no member was
// found there: an empty bay, or a member that failed by itself, whose
// location the controller no longer reports.
bool FindMember(Controller* c, uint32_t argc, char** argv, const char* usage, uint32_t& encl, uint32_t& bay,
                PhysDiskInfo& disk) {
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
    if (GetDeviceInfoFromEncBayNum(c, argv[3], device.get())) {
        PalPrintf("QUILLARC: Drive specified by %s is a Bare disk.\n", argv[3]);
        return false;
    }
    if (GetPhysDiskInfoFromEncBayNum(c, argv[3], &disk)) return true;
    if (GetHotSpareInfoFromEncBayNum(c, argv[3], spare.get())) {
        PalPrintf("QUILLARC: Drive specified by %s is a Hotspare\n", argv[3]);
        return false;
    }
    return true;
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
// The command's result once a member matched, else kNoMatch.
int OfflineInVolume(Controller* c, const VolumeInfo& volume, uint32_t encl, uint32_t bay, PhysDiskInfo& member) {
    for (uint32_t k = 0; k < volume.numMembers; ++k) {
        uint32_t size = sizeof member;
        const QvsLib2Status status = QvsLib2GetPhysDiskInfo(nullptr, k, &volume.volumeKey, 1, &member, &size);
        if (status != kQvsOk) {
            PalDebugPrintf(3, "QUILLARC: failure getting RAID PhysDisk Info; PhysDisk Index = %d, QVSLIB Status = %#010x \n",
                           static_cast<int>(k), status);
            DebugLastIocStatus(3);
            continue;
        }
        // The lookup matched the low 16 bits of each number; so does the scan,
        // or 65538:1 would be found there and then not be available here.
        if (member.identity.enclosureHandle != static_cast<uint16_t>(encl) ||
            member.identity.slot != static_cast<uint16_t>(bay))
            continue;
        if (volume.status.volumeState != kVolumeOptimal && member.member.state != kDiskRebuilding) {
            PalPrintf("QUILLARC: The volume is not in a valid state to make the physical disk to Offline!\n");
            return 0;
        }
        if (kChecksDisksInUse && LeavesVolumeUnprotected(volume, k) && !MayChangeVolume(c, volume)) return 0;
        return TakeOffline(member);
    }
    return kNoMatch;
}

}  // namespace

int CmndSetOffline(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    uint32_t encl = 0, bay = 0;
    PalBlock<PhysDiskInfo> disk;
    PalBlock<VolumeInfo> volume;
    if (!disk || !volume) {
        PalPrintf("%s", kNoResources);
        return 0;
    }
    if (!FindMember(c, argc, argv, UsageOf("SETOFFLINE"), encl, bay, *disk)) return 0;
    if (disk->member.state == kDiskOffline &&
        disk->member.offlineReason == kOfflineRequested) {
        PalPrintf("QUILLARC: Physical disk is already set to Offline state .\n");
        return 1;
    }
    uint32_t count = 0;
    const QvsLib2Status status = QvsLib2GetVolumeCount(&c->adapter.adapterKey, &count);
    if (status != kQvsOk) {
        PalDebugPrintf(3, "QUILLARC: failure getting RAID Volume count; QVSLIB Status = %#010x \n", status);
        DebugLastIocStatus(3);
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = sizeof(VolumeInfo);
        const QvsLib2Status fetched = QvsLib2GetVolumeInfo(nullptr, i, &c->adapter.adapterKey, 1, volume.get(), &size);
        if (fetched != kQvsOk) {
            PalDebugPrintf(3, "QUILLARC: failure getting RAID Volume Info; QVSLIB Status = %#010x \n", fetched);
            DebugLastIocStatus(3);
            continue;
        }
        const int result = OfflineInVolume(c, *volume, encl, bay, *disk);
        if (result != kNoMatch) return result;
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
    // No member found leaves the record's state 0, which is refused below:
    // "not available" would be wrong for a failed member that is still there.
    if (!FindMember(c, argc, argv, UsageOf("SETONLINE"), encl, bay, *disk)) return 0;
    const uint32_t state = disk->member.state;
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
