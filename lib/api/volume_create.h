// Volume creation: its parameters, and the list in which the creation and
// hot-spare checks report refusals.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

#pragma pack(push, 4)

// A value may be a size in bytes (codes 9, 10, 17) or megabytes (12): kept
// whole, since members of a terabyte or more are ordinary.
struct CreateErrorEntry {
    uint32_t code;
    uint64_t value;
};

constexpr uint32_t kCreateErrorListMaxEntries = 8;

struct CreateErrorList {
    uint32_t listBytes;  // at least sizeof(CreateErrorList)
    uint32_t count;
    CreateErrorEntry entries[kCreateErrorListMaxEntries];
};

struct CreateDiskEntry {
    uint32_t entrySize;  // 12
    uint32_t deviceKey;
    uint8_t physDiskNumber;
    uint8_t physDiskMap;
    uint8_t raidSetNumber;
    uint8_t pad;
};

constexpr uint32_t kCreateMaxDisks = 10;

struct VolumeCreateParams {
    uint32_t recordSize;
    uint32_t commit;  // 0: run the checks only
    uint32_t volumeType;
    uint8_t numPhysDisks;
    uint32_t backgroundInit;
    uint32_t lowLevelInit;
    uint32_t migrateData;
    uint32_t settingsValue;
    uint32_t settingsFlagA;
    uint32_t settingsFlagB;
    uint32_t settingsFlagC;
    uint32_t useDefaultSettings;
    uint16_t scrubDuration;
    uint8_t resyncRate;
    uint64_t sizeBytes;  // 0: as large as possible (checks only: set to the size the volume would get)
    uint32_t stripeSize;
    char name[16];
    uint32_t raid10;
    uint32_t enablePi;
    CreateDiskEntry disks[kCreateMaxDisks];
    CreateErrorList errors;
};

#pragma pack(pop)

static_assert(sizeof(CreateErrorEntry) == 12, "creation error entry");
static_assert(sizeof(CreateErrorList) == 104, "creation error list");
static_assert(sizeof(CreateDiskEntry) == 12, "creation disk entry");

// Creation error codes and invalid-drive reasons.
namespace createerr {
constexpr uint32_t kInvalidDrive = 1;
constexpr uint32_t kSasSataMix = 2;
constexpr uint32_t kMaxVolumes = 5;
constexpr uint32_t kTooManyForType = 6;
constexpr uint32_t kTooManyForAdapter = 7;
constexpr uint32_t kTooFewForType = 8;
constexpr uint32_t kMigration = 11;
constexpr uint32_t kSizeTooLarge = 12;
constexpr uint32_t kTypeNotSupported = 15;
constexpr uint32_t kHotSpareOtherAdapter = 16;
constexpr uint32_t kHotSpareTooSmall = 17;
constexpr uint32_t kNoVolumes = 18;
constexpr uint32_t kNoRedundantVolumes = 19;
constexpr uint32_t kMaxHotSpares = 20;
constexpr uint32_t kRaid10EvenDrives = 21;
constexpr uint32_t kRaid1EEvenDrives = 23;
constexpr uint32_t kRaid10NotSupported = 24;
constexpr uint32_t kSameDriveTwice = 25;
constexpr uint32_t kDriveMix = 26;
constexpr uint32_t kPiNotSupported = 27;
constexpr uint32_t kTooManyConfigurable = 28;

constexpr uint32_t kReasonNotDisk = 1;
constexpr uint32_t kReasonLunNotZero = 3;
constexpr uint32_t kReasonRemovable = 4;
constexpr uint32_t kReasonUnknownProtocol = 5;
constexpr uint32_t kReasonOtherAdapter = 7;
constexpr uint32_t kReasonNotFound = 8;
constexpr uint32_t kReasonBlockSize = 9;
constexpr uint32_t kReason4kNotAllowed = 10;
constexpr uint32_t kReasonNotPiCapable = 11;

constexpr uint32_t kMixSasSata = 1;
constexpr uint32_t kMixMedium = 2;
constexpr uint32_t kMixSectorSize = 4;
constexpr uint32_t kMixPiCapable = 8;
constexpr uint32_t kMixPiEnabled = 16;
}  // namespace createerr

// kQvsVolumeCreatedUnread: the firmware created the volume but it could not
// be read back (no key is returned); any other failure created nothing.
QvsLib2Status QvsLib2CreateVolume(const uint32_t* adapterKey, uint32_t* volumeKey, VolumeCreateParams* params);
