// Byte offsets of the configuration pages the emulated firmware builds and
// stores, named from the firmware's page descriptions. The library keeps its
// own names for the same fields; the two are written apart on purpose, so a
// wrong offset on either side shows up as a disagreement in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace emu::layout {

// Every page starts with a header: 4 bytes for standard pages, 8 for extended.
namespace header {
constexpr size_t kVersion = 0;        // u8
constexpr size_t kLengthWords = 1;    // u8, standard pages
constexpr size_t kNumber = 2;         // u8
constexpr size_t kType = 3;           // u8, low nibble; attribute in the high nibble
constexpr size_t kExtLengthWords = 4; // u16, extended pages
constexpr size_t kExtType = 6;        // u8, extended pages
constexpr size_t kStandardSize = 4;
constexpr size_t kExtendedSize = 8;
}  // namespace header

namespace io_unit1 {
constexpr size_t kFlags = 4;  // u32
constexpr size_t kSize = 8;
}  // namespace io_unit1

namespace io_unit7 {
constexpr size_t kPcieLinkWidth = 6;     // u8
constexpr size_t kPcieLinkSpeed = 7;     // u8
constexpr size_t kProcessorState = 8;    // u32
constexpr size_t kTemperature = 16;      // u16
constexpr size_t kTemperatureUnits = 18; // u8
constexpr size_t kIocSpeed = 19;         // u8
constexpr size_t kSize = 28;
constexpr uint8_t kCelsius = 2;
}  // namespace io_unit7

namespace ioc1 {
constexpr size_t kCoalescingFlags = 4;  // u32
constexpr size_t kCoalescingEnd = 12;   // the coalescing settings end here
constexpr size_t kPciSlot = 13;         // u8
constexpr size_t kSize = 24;
}  // namespace ioc1

namespace ioc6 {
constexpr size_t kCapabilities = 4;      // u32
constexpr size_t kMaxDrives = 8;         // u8 x4: RAID0, RAID1, RAID1E, RAID10
constexpr size_t kMinDrives = 12;        // u8 x4, same order
constexpr size_t kMaxGlobalHotSpares = 20;
constexpr size_t kMaxPhysDisks = 21;
constexpr size_t kMaxVolumes = 22;
constexpr size_t kMetadataReserveMiB = 48;  // u16
constexpr size_t kSize = 60;
}  // namespace ioc6

namespace bios2 {
constexpr size_t kBootDeviceForm = 28;           // u8
constexpr size_t kBootDevice = 32;               // 24-byte area
constexpr size_t kAltBootDeviceForm = 56;        // u8
constexpr size_t kAltBootDevice = 60;            // 24-byte area
constexpr size_t kAreaWwid = 0;                  // u64, form 5
constexpr size_t kAreaEnclosureId = 0;           // u64, form 6
constexpr size_t kAreaSlot = 16;                 // u16, form 6
constexpr uint8_t kFormWwid = 5;
constexpr uint8_t kFormEnclosureSlot = 6;
constexpr size_t kSize = 112;
}  // namespace bios2

namespace raid_volume0 {
constexpr size_t kDevHandle = 4;       // u16
constexpr size_t kState = 6;           // u8
constexpr size_t kType = 7;            // u8
constexpr size_t kStatusFlags = 8;     // u32
constexpr size_t kSettings = 12;       // u16
constexpr size_t kHotSparePool = 14;   // u8
constexpr size_t kMaxLba = 16;         // u64
constexpr size_t kStripeSize = 24;     // u32
constexpr size_t kSupportedPhysDisks = 32;
constexpr size_t kResyncRate = 33;
constexpr size_t kScrubDuration = 34;  // u16
constexpr size_t kMemberCount = 36;    // u8
constexpr size_t kInactiveStatus = 39; // u8
constexpr size_t kMembers = 40;
constexpr size_t kMemberSize = 4;
constexpr size_t kMemberRaidSet = 0;   // within a member
constexpr size_t kMemberMap = 1;
constexpr size_t kMemberPhysDisk = 2;
constexpr uint32_t kStatusInactive = 0x04;
}  // namespace raid_volume0

namespace raid_volume1 {
constexpr size_t kDevHandle = 4;  // u16
constexpr size_t kGuid = 8;       // 24 bytes
constexpr size_t kGuidSize = 24;
constexpr size_t kName = 32;      // 16 bytes
constexpr size_t kNameSize = 16;
constexpr size_t kWwid = 48;      // u64
constexpr size_t kSize = 64;
}  // namespace raid_volume1

namespace manufacturing0 {
constexpr size_t kChipName = 4;       // 16 bytes
constexpr size_t kChipRevision = 20;  // 8 bytes
constexpr size_t kBoardName = 28;     // 16 bytes
constexpr size_t kBoardAssembly = 44; // 16 bytes
constexpr size_t kBoardTracer = 60;   // 16 bytes
constexpr size_t kSize = 76;
}  // namespace manufacturing0

namespace manufacturing4 {
constexpr size_t kFlags = 8;  // u32
constexpr size_t kSize = 108;
}  // namespace manufacturing4

namespace manufacturing10 {
constexpr size_t kRaid10Supported = 4;  // u32
constexpr size_t kFlags = 12;           // u32
constexpr size_t kSize = 104;
}  // namespace manufacturing10

namespace phys_disk0 {
constexpr size_t kDevHandle = 4;     // u16
constexpr size_t kNumber = 7;        // u8
constexpr size_t kHotSparePool = 10; // u8
constexpr size_t kVendor = 16;       // 8 bytes
constexpr size_t kProduct = 24;      // 16 bytes
constexpr size_t kRevision = 40;     // 4 bytes
constexpr size_t kSerial = 44;       // 32 bytes
constexpr size_t kState = 80;
constexpr size_t kOfflineReason = 81;
constexpr size_t kIncompatibleReason = 82;
constexpr size_t kAttributes = 83;
constexpr size_t kStatusFlags = 84;  // u32
constexpr size_t kDeviceMaxLba = 88; // u64
constexpr size_t kHostMaxLba = 96;   // u64
constexpr size_t kCoercedMaxLba = 104;  // u64
constexpr size_t kBlockSize = 112;   // u16
constexpr size_t kSize = 120;
constexpr uint32_t kStatusInactiveVolume = 0x04;
constexpr uint32_t kStatusWriteCache = 0x10;
}  // namespace phys_disk0

namespace phys_disk1 {
constexpr size_t kPathCount = 4;   // u8
constexpr size_t kNumber = 5;      // u8
constexpr size_t kPaths = 12;
constexpr size_t kPathSize = 24;
constexpr size_t kPathDevHandle = 0;       // u16, within a path
constexpr size_t kPathSasAddress = 4;      // u64
constexpr size_t kPathOwnerSasAddress = 12; // u64
constexpr size_t kPathFlags = 22;          // u16
constexpr uint16_t kPathInvalid = 0x0001;
}  // namespace phys_disk1

namespace sas_io_unit0 {
constexpr size_t kPhyCount = 12;  // u8
constexpr size_t kPhys = 16;
constexpr size_t kPhySize = 16;
constexpr size_t kPhyPort = 0;            // u8, within a phy
constexpr size_t kPhyNegotiatedRate = 3;  // u8
constexpr size_t kPhyControllerInfo = 4;  // u32
constexpr size_t kPhyAttachedHandle = 8;  // u16
constexpr size_t kPhyControllerHandle = 10; // u16
}  // namespace sas_io_unit0

namespace sas_io_unit5 {
constexpr size_t kPhyCount = 8;  // u8
constexpr size_t kSize = 16;
}  // namespace sas_io_unit5

namespace expander0 {
constexpr size_t kPhysicalPort = 8;     // u8
constexpr size_t kEnclosureHandle = 10; // u16
constexpr size_t kSasAddress = 12;      // u64
constexpr size_t kDevHandle = 24;       // u16
constexpr size_t kParentHandle = 26;    // u16
constexpr size_t kPhyCount = 32;        // u8
constexpr size_t kSasLevel = 33;        // u8
constexpr size_t kSize = 48;
}  // namespace expander0

namespace expander1 {
constexpr size_t kPhysicalPort = 8;     // u8
constexpr size_t kPhyCount = 12;        // u8
constexpr size_t kPhy = 13;             // u8
constexpr size_t kNegotiatedRate = 17;  // u8
constexpr size_t kAttachedHandle = 18;  // u16
constexpr size_t kAttachedInfo = 24;    // u32
constexpr size_t kExpanderHandle = 28;  // u16
constexpr size_t kHardwareRate = 32;    // u8
constexpr size_t kSize = 40;
}  // namespace expander1

namespace sas_device0 {
constexpr size_t kSlot = 8;             // u16
constexpr size_t kEnclosureHandle = 10; // u16
constexpr size_t kSasAddress = 12;      // u64
constexpr size_t kParentHandle = 20;    // u16
constexpr size_t kPhy = 22;             // u8
constexpr size_t kAccessStatus = 23;    // u8
constexpr size_t kDevHandle = 24;       // u16
constexpr size_t kDeviceInfo = 28;      // u32
constexpr size_t kFlags = 32;           // u16
constexpr size_t kPhysicalPort = 34;    // u8
constexpr size_t kMaxPortConnections = 35;  // u8
constexpr size_t kDeviceName = 36;      // u64
constexpr size_t kSize = 56;
constexpr uint16_t kFlagPresent = 0x0001;
constexpr uint16_t kFlagPartialCapable = 0x0800;
constexpr uint16_t kFlagSlumberCapable = 0x1000;
}  // namespace sas_device0

namespace sas_device1 {
constexpr size_t kSasAddress = 12;  // u64
constexpr size_t kDevHandle = 24;   // u16
constexpr size_t kInitialFis = 28;  // 20-byte register FIS
constexpr size_t kSize = 48;
}  // namespace sas_device1

namespace sas_phy0 {
constexpr size_t kAttachedHandle = 12;   // u16
constexpr size_t kAttachedPhy = 14;      // u8
constexpr size_t kAttachedInfo = 16;     // u32
constexpr size_t kProgrammedRate = 20;   // u8
constexpr size_t kHardwareRate = 21;     // u8
constexpr size_t kPhyInfo = 24;          // u32
constexpr size_t kNegotiatedRate = 28;   // u8
constexpr size_t kSize = 36;
constexpr uint32_t kPartialCapable = 0x08000000;
constexpr uint32_t kSlumberCapable = 0x10000000;
}  // namespace sas_phy0

namespace sas_phy1 {
constexpr size_t kSize = 28;
}  // namespace sas_phy1

namespace log0 {
constexpr size_t kEntryCount = 16;  // u16
constexpr size_t kEntries = 20;
constexpr size_t kEntrySize = 48;
constexpr size_t kEntryTimestamp = 0;  // u32, within an entry
constexpr size_t kEntrySequence = 8;   // u16
constexpr size_t kEntryLocale = 10;    // u16
constexpr size_t kEntryCode = 12;      // u16
constexpr size_t kEntryData = 16;      // 32 bytes
constexpr size_t kEntryDataSize = 32;
}  // namespace log0

namespace enclosure0 {
constexpr size_t kLogicalId = 12;     // u64
constexpr size_t kFlags = 20;         // u16
constexpr size_t kHandle = 22;        // u16
constexpr size_t kSlotCount = 24;     // u16
constexpr size_t kFirstSlot = 26;     // u16
constexpr size_t kSepHandle = 30;     // u16
constexpr size_t kSize = 40;
constexpr uint16_t kManagedBySep = 0x0001;
}  // namespace enclosure0

namespace raid_config0 {
constexpr size_t kHotSpareCount = 8;   // u8
constexpr size_t kPhysDiskCount = 9;   // u8
constexpr size_t kVolumeCount = 10;    // u8
constexpr size_t kConfigNumber = 11;   // u8
constexpr size_t kOwnerSasAddress = 16; // u64
constexpr size_t kElementCount = 44;   // u8
constexpr size_t kElements = 48;
constexpr size_t kElementSize = 8;
constexpr size_t kElementFlags = 0;       // u16, within an element
constexpr size_t kElementVolume = 2;      // u16
constexpr size_t kElementPool = 4;        // u8
constexpr size_t kElementPhysDisk = 5;    // u8
constexpr size_t kElementDiskHandle = 6;  // u16
constexpr uint16_t kElementVolumeType = 0x0000;
constexpr uint16_t kElementMemberType = 0x0001;
constexpr uint16_t kElementHotSpareType = 0x0002;
}  // namespace raid_config0

}  // namespace emu::layout
