#include "commands/create.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/confirm.h"
#include "commands/controller.h"
#include "commands/create_errors.h"
#include "commands/device_lists.h"
#include "commands/in_use_guard.h"
#include "commands/run_options.h"
#include "commands/unconfirmed.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"
#include "platform/pal.h"

namespace {

constexpr uint32_t kTypeArg = 3;
constexpr uint32_t kSizeArg = 4;
constexpr uint32_t kFirstDriveArg = 5;
constexpr uint32_t kMaxNameLength = 15;
constexpr uint8_t kZonedDeviceType = 0x14;

int ShowUsage() {
    PrintUsage("CREATE");
    return 0;
}

// The volume types the command line names. raid10 is built as a RAID1E
// volume carrying the RAID10 marker, and so is held to RAID1E's limits.
struct VolumeTypeWord {
    const char* word;
    uint32_t type;
    uint32_t raid10;
    uint32_t minOffset, maxOffset;  // IOC page 6 bytes of its drive-count limits
    uint8_t defaultMin, defaultMax;
};
const VolumeTypeWord kVolumeTypes[] = {
    {"raid1", page::vol0::kTypeRaid1, 0, page::ioc6::kMinDrivesRaid1, page::ioc6::kMaxDrivesRaid1, 1, 2},
    {"raid1e", page::vol0::kTypeRaid1E, 0, page::ioc6::kMinDrivesRaid1E, page::ioc6::kMaxDrivesRaid1E, 3, 10},
    {"raid0", page::vol0::kTypeRaid0, 0, page::ioc6::kMinDrivesRaid0, page::ioc6::kMaxDrivesRaid0, 1, 10},
    {"raid10", page::vol0::kTypeRaid1E, 1, page::ioc6::kMinDrivesRaid1E, page::ioc6::kMaxDrivesRaid1E, 3, 10},
};

const VolumeTypeWord* FindVolumeType(const char* word) {
    for (const VolumeTypeWord& t : kVolumeTypes) {
        if (PalStrIEqual(word, t.word)) return &t;
    }
    return nullptr;
}

// The drive-count limits are read afresh each run; a controller whose page
// cannot be read is held to the usual firmware's limits.
void ReadDriveLimits(Controller* c, const VolumeTypeWord& type, uint32_t* min, uint32_t* max) {
    *min = type.defaultMin;
    *max = type.defaultMax;
    uint8_t ioc6[page::ioc6::kSize] = {};
    uint32_t size = sizeof ioc6;
    const QvsLib2Status status =
        QvsLib2ReadConfigPage(&c->adapter.adapterKey, 0, page::kTypeIoc, 6, 0, kPageModeCurrent, ioc6, &size);
    if (status != kQvsOk) {
        PalDebugPrintf(2, "%s: failure reading IOC page 6; QVSLIB Status = %#010x \n", "QUILLARC", status);
        DebugLastIocStatus(2);
        return;
    }
    // A page too short to hold the limits says nothing about them.
    if (size <= type.maxOffset || size <= type.minOffset) return;
    *min = ioc6[type.minOffset];
    *max = ioc6[type.maxOffset];
}

// What the command line asks for, once its words are checked.
struct CreateRequest {
    const VolumeTypeWord* type = nullptr;
    uint32_t lastArg = 0;  // one past the last drive argument
    uint32_t sizeMb = 0;   // 0: as large as possible
    uint32_t enablePi = 0;
    char name[16] = {};
};

// The optional words at the end: EnablePI, then a name (a word without a
// colon); the dispatcher has taken noprompt out wherever it stood, so every
// word left is looked at. Only drive positions are, so the type and the size
// are never taken for a name.
bool TakeTrailingWords(uint32_t argc, char** argv, CreateRequest& r) {
    r.lastArg = argc;
    if (r.lastArg > kFirstDriveArg && PalStrIEqual(argv[r.lastArg - 1], "EnablePI")) {
        r.enablePi = 1;
        --r.lastArg;
    }
    if (r.lastArg > kFirstDriveArg && !HasColon(argv[r.lastArg - 1])) {
        const char* name = argv[r.lastArg - 1];
        if (PalStrLen(name) > kMaxNameLength) {
            PalPrintf("\nQUILLARC: Volume name specified is too long. Max 15 characters. !\n");
            return false;
        }
        PalStrCpy(r.name, sizeof r.name, name);
        --r.lastArg;
    }
    return true;
}

bool ParseSize(const char* text, CreateRequest& r) {
    if (PalIsAlpha(static_cast<unsigned char>(text[0]))) {
        if (PalStrIEqual(text, "max")) return true;
        PalPrintf("%s: Invalid size specification. It must be either \n    'MAX' or a valid size in mega bytes.\n",
                  "QUILLARC");
        ShowUsage();
        return false;
    }
    // A size of 0 megabytes would wrap round to an enormous request.
    if (!PalStrToNum(text, &r.sizeMb) || r.sizeMb == 0) {
        PalPrintf("%s: Invalid size specification \"%s\"!\n", "QUILLARC", text);
        ShowUsage();
        return false;
    }
    return true;
}

bool CheckDriveCount(Controller* c, const CreateRequest& r, uint32_t count) {
    uint32_t min = 0, max = 0;
    ReadDriveLimits(c, *r.type, &min, &max);
    // A count of 0 is what is left when the trailing words took every
    // drive position; no limit can make that a volume.
    if (count == 0 || count < min || count > max) {
        PalPrintf("%s: Incorrect number of Devices specified!\n", "QUILLARC");
        ShowUsage();
        return false;
    }
    if (r.type->raid10 && count % 2 != 0) {
        PalPrintf("%s: Number of Devices should be in multiples of 2 for RAID10!\n", "QUILLARC");
        return false;
    }
    // The creation record has room for this many drives, whatever the
    // controller's own limits would admit.
    if (count > kCreateMaxDisks) {
        PalPrintf("%s: A volume can be created from at most %d drives; %d were specified!\n", "QUILLARC",
                  static_cast<int>(kCreateMaxDisks), static_cast<int>(count));
        return false;
    }
    return true;
}

// Resolves every drive into the record; prints why a drive cannot be used.
bool AddDrives(Controller* c, char** argv, const CreateRequest& r, uint32_t count, VolumeCreateParams& params) {
    DeviceInfo device{};
    for (uint32_t i = 0; i < count; ++i) {
        const char* text = argv[kFirstDriveArg + i];
        switch (GetDeviceInfoFromEncBayNum(c, text, &device)) {
            case Seen::Unknown: return false;
            case Seen::Absent:
                PalPrintf("%s: Drive specified by %s is not available to create a RAID volume.\n", "QUILLARC", text);
                return false;
            case Seen::Found: break;
        }
        if ((device.identity.inquiry[0] & 0x1F) == kZonedDeviceType) {
            PalPrintf("%s: Invalid drive type %s specified to create a RAID volume. \n", "QUILLARC", text);
            return false;
        }
        PalDebugPrintf(3, "Raid Handle is 0x%x and added is 0x%x\n", device.deviceKey,
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(&device)));
        CreateDiskEntry& disk = params.disks[i];
        disk.entrySize = sizeof(CreateDiskEntry);
        disk.deviceKey = device.deviceKey;
        // A mirror names its primary 1 and its secondary 2; other types
        // number the drives from 0 in command-line order.
        disk.physDiskMap = static_cast<uint8_t>(r.type->type == page::vol0::kTypeRaid1 ? i + 1 : i);
        PalDebugPrintf(3, "Physdisk Handle is 0x%x\n", disk.deviceKey);
    }
    return true;
}

void FillParams(const CreateRequest& r, uint32_t count, VolumeCreateParams& params) {
    params.recordSize = sizeof(VolumeCreateParams);
    params.volumeType = r.type->type;
    params.numPhysDisks = static_cast<uint8_t>(count);
    params.backgroundInit = 1;
    params.lowLevelInit = 1;
    params.useDefaultSettings = 1;
    if (r.sizeMb != 0) {
        const uint64_t lastLba = static_cast<uint64_t>(r.sizeMb) * 2048 - 1;
        params.sizeBytes = lastLba * 512;
        PalDebugPrintf(4, "The maxLBA is %d\n", static_cast<int>(lastLba));
    }
    PalMemCpy(params.name, r.name, sizeof params.name);
    params.raid10 = r.type->raid10;
    params.enablePi = r.enablePi;
    params.errors.listBytes = sizeof(CreateErrorList);
}

void ReportDryRunVolume(const CreateRequest& r, char** argv, uint32_t count, const VolumeCreateParams& params) {
    const uint64_t mb = params.sizeBytes / (1024 * 1024);
    PalPrintf("%s: Dry run: a %s volume of %u MB%s would be created from", "QUILLARC", r.type->word,
              static_cast<unsigned>(mb), r.sizeMb == 0 ? " (the most the drives allow)" : "");
    for (uint32_t i = 0; i < count; ++i) PalPrintf(" %s", argv[kFirstDriveArg + i]);
    PalPrintf("; nothing was changed.\n");
}

// After a creation the controller did not confirm: the adapter read again,
// and whether the first drive given is now a member of a volume.
Seen VolumeNowOn(Controller* c, const char* firstDrive) {
    uint32_t encl = 0, bay = 0;
    if (!ReadEnclBay(firstDrive, &encl, &bay) || QvsLib2RescanAdapter(&c->adapter.adapterKey) != kQvsOk)
        return Seen::Unknown;
    bool member = false;
    const WalkResult walked = ForEachEnabledMember(&c->adapter.adapterKey, [&](const MemberStep& step) {
        member = step.record != nullptr && step.record->identity.enclosureHandle == static_cast<uint16_t>(encl) &&
                 step.record->identity.slot == static_cast<uint16_t>(bay);
        return !member;
    });
    if (member) return Seen::Found;
    return walked.Complete() ? Seen::Absent : Seen::Unknown;
}

}  // namespace

int CmndCreate(Controller* c, uint32_t argc, char** argv, int noprompt) {
    if (argc < 6) {
        PalPrintf("%s: Incorrect number of command line parameters for 'CREATE' command!\n", "QUILLARC");
        return ShowUsage();
    }
    if (!MayChangeDrives(c, argv + kFirstDriveArg, argc - kFirstDriveArg)) return 0;
    if (!noprompt && !IsDryRun()) {
        if (RefusePromptInJsonMode()) return 0;
        PalPrintf("You are about to create an IR volume. \n\n");
        if (!ConfirmDataLoss()) return 0;
    }
    CreateRequest r;
    if (!TakeTrailingWords(argc, argv, r)) return 0;
    r.type = FindVolumeType(argv[kTypeArg]);
    if (r.type == nullptr) {
        PalPrintf("%s: Invalid RAID volume type specified  \"%s\"!\n", "QUILLARC", argv[kTypeArg]);
        return ShowUsage();
    }
    if (!ParseSize(argv[kSizeArg], r)) return 0;
    const uint32_t count = r.lastArg - kFirstDriveArg;
    if (!CheckDriveCount(c, r, count)) return 0;

    uint32_t available = 0;
    const QvsLib2Status counted = QvsLib2GetDeviceCount(&c->adapter.adapterKey, &available);
    // A count that could not be made says nothing of how many drives there
    // are: the creation stops on that, not on a number of drives.
    if (counted != kQvsOk) {
        WalkResult unread;
        unread.Note(counted, "adapter device count");
        ReportUnread(unread);
        PalPrintf("%s: Volume creation failed.\n", "QUILLARC");
        return 0;
    }
    if (available == 0) {
        PalPrintf("%s: Insufficient number of drives available to create a RAID volume!\n", "QUILLARC");
        return 0;
    }
    if (available < count) {
        PalPrintf("%s: Number of drives specified is higher than number of drives available to create a RAID volume!\n",
                  "QUILLARC");
        return 0;
    }
    VolumeCreateParams params{};
    FillParams(r, count, params);
    if (!AddDrives(c, argv, r, count, params)) return 0;
    if (r.sizeMb != 0 && !noprompt &&
        !AnswerIs("WARNING: You are creating a volume with size other than 'MAX'.\n"
                  "         Do you want to continue with volume creation (YES/NO)? ",
                  "YES")) {
        PalPrintf("%s: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n", "QUILLARC");
        return 0;
    }

    if (!IsDryRun()) PalPrintf("Please wait, may take up to a minute...\n");
    uint32_t volumeKey = 0;
    // A dry run asks the library for its checks alone; they report every
    // finding, where a real run stops at the first.
    params.commit = IsDryRun() ? 0 : 1;
    const QvsLib2Status status = QvsLib2CreateVolume(&c->adapter.adapterKey, &volumeKey, &params);
    if (status == kQvsOk && IsDryRun()) {
        ReportDryRunVolume(r, argv, count, params);
        return 1;
    }
    if (status == kQvsOk) {
        PalPrintf("%s: Volume created successfully.\n", "QUILLARC");
        return 1;
    }
    if (!IsDryRun() && QvsLib2OutcomeUnknown(status)) {
        ReportUnconfirmed("the creation of the volume", VolumeNowOn(c, argv[kFirstDriveArg]),
                          "a volume now holds the first drive given", "no volume was created");
        return 0;
    }
    if (status == kQvsVolumeCreatedUnread) {
        // Saying "failed" here would invite a second CREATE on drives that
        // now belong to a volume.
        PrintLastIocStatus();
        PalPrintf("%s: Volume created, but its details could not be read from the controller.\n", "QUILLARC");
        return 0;
    }
    PalDebugPrintf(3, "%s(%d): Failure creating requested RAID volume; QVSLIB Status = %#010x \n", "QUILLARC",
                   static_cast<int>(c->index), status);
    PrintActionIocStatus();
    PrintCreateErrors(params.errors, RepeatsForVolume);
    PalPrintf("%s: Volume creation failed.\n", "QUILLARC");
    return 0;
}
