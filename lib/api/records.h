// Records the library hands to callers. Their layouts are those of a 32-bit
// build (64-bit fields at 4-byte alignment), fixed here with 4-byte packing
// and checked sizes so that every build agrees on them.
#pragma once

#include <stdint.h>

#include "platform/common/build_profile.h"

#pragma pack(push, 4)

// Fields follow each other with 4-byte packing, so a narrow field is padded only up to the next
// 4-byte field, and the two checked sizes hold in every build.
struct AdapterInfo {
    uint32_t adapterKey;
    uint32_t reserved0;
    uint32_t adapterType;
    uint32_t portNumber;
    uint32_t pciDeviceId;
    uint32_t hardwareRevision;
    uint32_t subsystemDeviceId;
    uint32_t subsystemVendorId;
    uint32_t reservedDriverWord;
    uint32_t firmwareVersion;
    uint32_t biosVersion;
    char driverVersion[32];
    // Three pad bytes follow, which puts pciLocation at offset 80. Two more after pcieLinkSpeed
    // put processorState at 92, and noDriver ends the direct-build record at 368.
    uint8_t scsiId;
    uint32_t pciLocation;  // as lib/api/wire/pci_location.h packs it
    uint32_t reserved1;
    uint8_t pcieLinkWidth;
    uint8_t pcieLinkSpeed;
    uint32_t processorState;
    uint16_t iocTemperature;
    uint8_t temperatureUnits;
    uint8_t iocSpeed;
    uint32_t irEnabled;
    uint32_t reserved2;
    char controllerName[256];
    uint32_t noDriver;
#if !QUILLARC_PROFILE_DIRECT
    // This field exists only outside direct builds, and its 256 bytes are the whole difference
    // between the checked sizes 368 and 624.
    char hostName[256];
#endif
};

// What the library knows of one device, as a host and the controller see it.
struct DeviceIdentity {
    uint32_t partSize;  // 516 in PhysDiskInfo, 0 in DeviceInfo
    uint32_t bus;
    uint32_t target;
    uint8_t lun;
    uint8_t reserved0[8];
    uint64_t sasAddress;  // a volume's WWID for a RAID volume
    uint16_t enclosureHandle;
    uint16_t slot;
    uint16_t devHandle;
    uint8_t inquiry[255];
    char unitSerial[128];
    uint32_t unitSerialLength;
    // This field starts at offset 428, which is only 4-byte aligned. Natural 64-bit alignment
    // would move it to 432 and shift every later field with it; the packing keeps it at 428 so the
    // part stays 516 bytes.
    uint64_t lastLba;
    uint32_t blockLength;
    uint64_t capacity;
    uint32_t nonRotating;
    uint8_t physicalPort;
    uint16_t rotationRate;
    uint8_t formFactor;
    uint32_t powerPagePresent;
    uint32_t slumberCapable;
    uint32_t partialCapable;
    uint32_t phyPowerCondition;
    uint8_t identifier[32];
    uint32_t identifierLength;
    uint8_t identifierCodeSet;
};

// The layout adds up as 4 + 516 + 4 + 8 + 4 + 512 = 1048, the size checked below. The identity
// part starts at offset 4, right after the key.
struct DeviceInfo {
    uint32_t deviceKey;
    DeviceIdentity identity;
    uint32_t peripheralType;  // the host's view: INQUIRY type, 29 for a RAID volume
    uint8_t reserved0[8];
    uint32_t volumeKey;  // the volume's key when this device is a RAID volume
    uint8_t reserved1[512];
};

// The entry takes three words: the last one holds the four byte fields, which gives the 12 that
// entrySize states. Ten entries fill 120 bytes of VolumeInfo.
struct VolumeMemberEntry {
    uint32_t entrySize;  // 12
    uint32_t physDiskKey;
    uint8_t physDiskNumber;
    uint8_t physDiskMap;
    uint8_t raidSetNumber;
    uint8_t pad;
};

// This count sets the length of VolumeInfo's members array, so changing it changes the checked
// 328-byte size.
constexpr uint32_t kVolumeMaxMembers = 10;

struct VolumeStatus {
    uint32_t reserved;
    uint32_t volumeState;
    uint32_t dataScrubInProgress;
    uint32_t consistencyCheckInProgress;
    uint32_t capacityExpansionInProgress;
    uint32_t backgroundInitInProgress;
    uint32_t badBlockTableFull;
    uint32_t raid1EAdjacentMirror;
    uint32_t raid1EOffsetMirror;
    uint32_t inactive;
    uint32_t resyncInProgress;
    uint32_t quiesced;
    uint32_t enabled;
    // Both 64-bit counts start at offsets 52 and 60, which are only 4-byte aligned. Thirteen words
    // before them and eight after give the checked 100 bytes.
    uint64_t totalBlocks;
    uint64_t blocksRemaining;
    uint32_t resyncPending;
    uint32_t backgroundInitPending;
    uint32_t mediaConsistency;
    uint32_t userConsistencyPending;
    uint32_t makeDataConsistent;
    uint32_t capacityExpansionAllowed;
    uint32_t backgroundInitComplete;
    uint32_t notConsistent;
};

// The members start at offset 52 and the status part at 228. The 224 in settingsPartSize is the
// whole record minus its leading key and that 100-byte status.
struct VolumeInfo {
    uint32_t volumeKey;
    uint32_t settingsPartSize;  // 224
    uint16_t devHandle;
    uint32_t bus;
    uint32_t target;
    uint32_t volumeType;  // 0 RAID0, 1 RAID1E, 2 RAID1, 5 RAID10, 6 other
    uint8_t hotSparePool;
    uint16_t settings;
    uint64_t maxLba;
    uint32_t stripeSize;
    uint8_t numMembers;
    uint16_t scrubDuration;
    uint8_t resyncRate;
    uint32_t inactiveStatus;
    VolumeMemberEntry members[kVolumeMaxMembers];
    uint8_t guid[24];
    char name[16];
    uint64_t wwid;
    uint32_t raid10Mapping;
    uint8_t supportedDisks;
    VolumeStatus status;
};

// Its three 64-bit fields start at 124, 132 and 140, each only 4-byte aligned. The part ends with
// attributes at exactly 152, matching its partSize.
struct PhysDiskRaidPart {
    uint32_t partSize;  // 152
    uint16_t devHandle;
    uint8_t physDiskNumber;
    uint8_t physDiskMap;
    uint8_t raidSetNumber;
    uint8_t hotSparePool;
    uint8_t reserved0[14];
    char vendor[8];
    char product[16];
    char revision[4];
    char serial[32];
    uint8_t reserved1[32];
    uint32_t bus;
    uint32_t target;
    uint64_t deviceMaxLba;
    uint64_t hostMaxLba;
    uint64_t coercedMaxLba;
    uint16_t blockSize;
    uint8_t usablePaths;
    uint8_t attributes;
};

// Eleven words make 44 bytes, which matches its partSize.
struct PhysDiskMemberPart {
    uint32_t partSize;  // 44
    uint32_t state;
    uint32_t offlineReason;
    uint32_t incompatibleReason;
    uint32_t capacityExpansionTarget;
    uint32_t writeCacheEnabled;
    uint32_t reserved;
    uint32_t inactiveVolume;
    uint32_t quiesced;
    uint32_t outOfSync;
    uint32_t notCertified;
};

// Also the record of a hot spare (HotSpareInfo).
struct PhysDiskInfo {
    // The key and three parts lie back to back, each part opening with its own partSize (516, 152,
    // 44), for 716 bytes in all. HotSpareInfo is this same type.
    uint32_t physDiskKey;
    DeviceIdentity identity;
    PhysDiskRaidPart raid;
    PhysDiskMemberPart member;
};
using HotSpareInfo = PhysDiskInfo;

#pragma pack(pop)

// These checks fail the build if a field is added, removed or resized, or if the packing is lost.
static_assert(sizeof(DeviceIdentity) == 516, "device identity part");
static_assert(sizeof(DeviceInfo) == 1048, "DeviceInfo");
static_assert(sizeof(VolumeStatus) == 100, "volume status part");
static_assert(sizeof(VolumeInfo) == 328, "VolumeInfo");
static_assert(sizeof(VolumeInfo) - sizeof(VolumeStatus) - 4 == 224, "volume settings part");
static_assert(sizeof(PhysDiskRaidPart) == 152, "physical disk RAID part");
static_assert(sizeof(PhysDiskMemberPart) == 44, "physical disk member part");
static_assert(sizeof(PhysDiskInfo) == 4 + 516 + 152 + 44, "PhysDiskInfo");

#if QUILLARC_PROFILE_DIRECT
static_assert(sizeof(AdapterInfo) == 368, "AdapterInfo layout (direct builds)");
#else
static_assert(sizeof(AdapterInfo) == 624, "AdapterInfo layout");
#endif
