// Configuration page types, numbers and field offsets. Offsets count from the
// start of the page, header included. One definition per field, used by the
// library, the commands and the capture tool alike.
#pragma once

#include <stdint.h>

namespace page {

// Header of every page (extended pages have an 8-byte header).
constexpr uint32_t kVersion = 0;
// A length byte of 6 stands for 24 bytes.
constexpr uint32_t kLength = 1;  // in 4-byte units
constexpr uint32_t kNumber = 2;
constexpr uint32_t kType = 3;
// Type byte 0x2F masks to 0x0F, which is kTypeExtended.
constexpr uint8_t kTypeMask = 0x0F;  // of the type byte; the upper bits are attributes
// This field is meaningful only when the masked type is kTypeExtended. It lies past the basic
// header, so reading it needs kExtHeaderSize bytes.
constexpr uint32_t kExtLength = 4;  // u16, extended pages
// Holds one of the kExt* values below when the basic type is kTypeExtended.
constexpr uint32_t kExtType = 6;
// A basic header fills bytes 0 to 3.
constexpr uint32_t kHeaderSize = 4;
// An extended header adds the extended length (bytes 4 to 5) and the extended type (byte 6).
constexpr uint32_t kExtHeaderSize = 8;

// Page types.
constexpr uint8_t kTypeIoUnit = 0x00;
constexpr uint8_t kTypeIoc = 0x01;
constexpr uint8_t kTypeBios = 0x02;
constexpr uint8_t kTypeRaidVolume = 0x08;
constexpr uint8_t kTypeManufacturing = 0x09;
constexpr uint8_t kTypeRaidPhysDisk = 0x0A;
// Equal to kTypeMask: an all-ones masked type sends the reader to byte 6 for the real type.
constexpr uint8_t kTypeExtended = 0x0F;

// Extended page types.
constexpr uint8_t kExtSasIoUnit = 0x10;
// All extended types are 0x10 or more, so none can be mistaken for a four-bit basic type.
constexpr uint8_t kExtSasExpander = 0x11;
constexpr uint8_t kExtSasDevice = 0x12;
constexpr uint8_t kExtSasPhy = 0x13;
constexpr uint8_t kExtLog = 0x14;
constexpr uint8_t kExtSasEnclosure = 0x15;
constexpr uint8_t kExtRaidConfig = 0x16;

// Page-address forms, in the top four bits of the page address.
constexpr uint32_t kFormMask = 0xF0000000;
constexpr uint32_t kFormGetNext = 0x00000000;
// Several forms share 0x10000000 and 0x20000000, so a form value means something only together
// with the page type it is sent for.
constexpr uint32_t kFormVolumeByHandle = 0x10000000;
constexpr uint32_t kFormDiskByNumber = 0x10000000;
constexpr uint32_t kFormDiskByHandle = 0x20000000;
constexpr uint32_t kFormDeviceByHandle = 0x20000000;
constexpr uint32_t kFormExpanderByHandle = 0x20000000;
constexpr uint32_t kFormExpanderPhy = 0x10000000;
constexpr uint32_t kFormPhyByIndex = 0x10000000;
constexpr uint32_t kFormEnclosureByHandle = 0x10000000;
constexpr uint32_t kFormActiveConfig = 0x20000000;
// All ones in a 16-bit handle field.
constexpr uint32_t kStartHandle = 0xFFFF;
// All ones in an 8-bit disk-number field.
constexpr uint32_t kStartDiskNumber = 0xFF;

namespace iounit1 {
constexpr uint32_t kFlags = 4;
// One bit of the u32 at kFlags; test it with a bitwise AND.
constexpr uint32_t kFlagIrDisabled = 0x00000040;
}  // namespace iounit1

namespace iounit7 {
constexpr uint32_t kPcieLinkWidth = 6;
constexpr uint32_t kPcieLinkSpeed = 7;
constexpr uint32_t kProcessorState = 8;
// The two bytes up to kTemperatureUnits belong to the temperature.
constexpr uint32_t kIocTemperature = 16;
constexpr uint32_t kTemperatureUnits = 18;
constexpr uint32_t kIocSpeed = 19;
}  // namespace iounit7

namespace ioc1 {
constexpr uint32_t kSize = 24;
constexpr uint32_t kPciSlotNumber = 13;
// Compared against the byte at kPciSlotNumber.
constexpr uint8_t kSlotUnknown = 0xFF;
}  // namespace ioc1

namespace ioc6 {
constexpr uint32_t kSize = 60;
constexpr uint32_t kCapabilities = 4;
constexpr uint32_t kCapGlobalHotSpares = 0x01;
constexpr uint32_t kCapRaid0 = 0x02;
constexpr uint32_t kCapRaid1E = 0x04;
constexpr uint32_t kCapRaid1 = 0x08;
constexpr uint32_t kCapRaid10 = 0x10;
constexpr uint32_t kCap4kSectors = 0x20;
// Equals 0x1E: every RAID-level bit, without the hot-spare bit (0x01) or the 4K bit (0x20).
constexpr uint32_t kCapRaidLevels = kCapRaid0 | kCapRaid1E | kCapRaid1 | kCapRaid10;
// Bytes 8 to 15 are one-byte drive limits. The maxima come first, then the minima, each ordered
// RAID 0, 1, 1E, 10, which differs from the order of the capability bits.
constexpr uint32_t kMaxDrivesRaid0 = 8;
constexpr uint32_t kMaxDrivesRaid1 = 9;
constexpr uint32_t kMaxDrivesRaid1E = 10;
constexpr uint32_t kMaxDrivesRaid10 = 11;
constexpr uint32_t kMinDrivesRaid0 = 12;
constexpr uint32_t kMinDrivesRaid1 = 13;
constexpr uint32_t kMinDrivesRaid1E = 14;
constexpr uint32_t kMinDrivesRaid10 = 15;
constexpr uint32_t kMaxGlobalHotSpares = 20;
constexpr uint32_t kMaxPhysDisks = 21;
constexpr uint32_t kMaxVolumes = 22;
constexpr uint32_t kMetadataReserveMb = 48;
}  // namespace ioc6

namespace bios2 {
constexpr uint32_t kSize = 112;
// Each device's form byte names how its 24-byte area is read.
constexpr uint32_t kBootDeviceForm = 28;
constexpr uint32_t kBootDevice = 32;
constexpr uint32_t kAltBootDeviceForm = 56;
constexpr uint32_t kAltBootDevice = 60;
// The first area runs from 32 to 56, where the alternate form starts; the alternate area runs from
// 60 to 84.
constexpr uint32_t kDeviceAreaSize = 24;
constexpr uint8_t kFormNone = 0;
constexpr uint8_t kFormWwid = 5;
constexpr uint8_t kFormEnclosureSlot = 6;
constexpr uint32_t kAreaWwid = 0;          // u64
// Same offset as kAreaWwid: the same bytes are read as a WWID or as an enclosure id, by the form.
constexpr uint32_t kAreaEnclosureId = 0;   // u64
// Used only in the enclosure-slot form; the alternate device's slot sits at 60 + 16 = 76.
constexpr uint32_t kAreaSlot = 16;         // u16
}  // namespace bios2

namespace vol0 {
// A page with n members is 40 + 4n bytes, so 3 members make 52 bytes.
constexpr uint32_t kFixedSize = 40;
constexpr uint32_t kMemberSize = 4;
constexpr uint32_t kDevHandle = 4;
constexpr uint32_t kState = 6;
constexpr uint32_t kType = 7;
constexpr uint32_t kStatusFlags = 8;
constexpr uint32_t kSettings = 12;
constexpr uint32_t kHotSparePool = 14;
// Eight bytes, up to kStripeSize.
constexpr uint32_t kMaxLba = 16;
constexpr uint32_t kStripeSize = 24;
constexpr uint32_t kSupportedDisks = 32;
constexpr uint32_t kResyncRate = 33;
constexpr uint32_t kScrubDuration = 34;
// Member i starts at kMembers + kMemberSize * i, so member 2 is at 48.
constexpr uint32_t kNumMembers = 36;
constexpr uint32_t kInactiveStatus = 39;
constexpr uint32_t kMembers = 40;
// Within a member entry.
constexpr uint32_t kMemberRaidSet = 0;
constexpr uint32_t kMemberMap = 1;
// Byte 3 of a member entry has no name here.
constexpr uint32_t kMemberDiskNumber = 2;

constexpr uint8_t kStateMissing = 0;
constexpr uint8_t kStateFailed = 1;
constexpr uint8_t kStateInitializing = 2;
constexpr uint8_t kStateOnline = 3;
constexpr uint8_t kStateDegraded = 4;
constexpr uint8_t kStateOptimal = 5;

constexpr uint8_t kTypeRaid0 = 0;
constexpr uint8_t kTypeRaid1E = 1;
constexpr uint8_t kTypeRaid1 = 2;
// Type values are not contiguous: 3 and 4 are unnamed, and RAID 10 is 5.
constexpr uint8_t kTypeRaid10 = 5;

// Bits of the u32 at kStatusFlags; bits 0 to 7 and 16 to 25 are named, the rest are not.
constexpr uint32_t kFlagEnabled = 0x00000001;
constexpr uint32_t kFlagQuiesced = 0x00000002;
constexpr uint32_t kFlagInactive = 0x00000004;
constexpr uint32_t kFlagBadBlockTableFull = 0x00000008;
constexpr uint32_t kFlagRaid1EAdjacentMirror = 0x00000010;
constexpr uint32_t kFlagBackgroundInitComplete = 0x00000020;
constexpr uint32_t kFlagCapacityExpansionAllowed = 0x00000040;
constexpr uint32_t kFlagNotConsistent = 0x00000080;
constexpr uint32_t kFlagResyncInProgress = 0x00010000;
constexpr uint32_t kFlagBackgroundInitInProgress = 0x00020000;
constexpr uint32_t kFlagCapacityExpansionInProgress = 0x00040000;
constexpr uint32_t kFlagConsistencyCheckInProgress = 0x00080000;
constexpr uint32_t kFlagDataScrubInProgress = 0x00100000;
constexpr uint32_t kFlagMakeDataConsistent = 0x00200000;
constexpr uint32_t kFlagUserConsistencyPending = 0x00400000;
constexpr uint32_t kFlagMediaConsistency = 0x00800000;
constexpr uint32_t kFlagBackgroundInitPending = 0x01000000;
constexpr uint32_t kFlagResyncPending = 0x02000000;
}  // namespace vol0

namespace vol1 {
constexpr uint32_t kSize = 64;
constexpr uint32_t kDevHandle = 4;
constexpr uint32_t kGuid = 8;
// GUID (8 to 32), name (32 to 48) and WWID (from 48) abut, and the page ends at 64.
constexpr uint32_t kGuidSize = 24;
constexpr uint32_t kName = 32;
constexpr uint32_t kNameSize = 16;
constexpr uint32_t kWwid = 48;
}  // namespace vol1

namespace mfg0 {
constexpr uint32_t kChipName = 4;
constexpr uint32_t kBoardName = 28;
constexpr uint32_t kBoardTracer = 60;
// Chip name 4 to 20, board name 28 to 44, board tracer 60 to 76.
constexpr uint32_t kNameSize = 16;  // of each of the three
}  // namespace mfg0

namespace mfg4 {
constexpr uint32_t kSize = 108;
constexpr uint32_t kFlags = 8;
constexpr uint32_t kFlagMixSsdSasSata = 0x00008000;
// Covers two bits, 16 and 17, unlike the single-bit flags.
constexpr uint32_t kFlagUseIocMetadataReserve = 0x00030000;
}  // namespace mfg4

namespace mfg10 {
constexpr uint32_t kSize = 104;
constexpr uint32_t kRaid10Supported = 4;  // u32, 0 = not supported
constexpr uint32_t kFlags = 12;
constexpr uint32_t kFlagRaid1EEvenDrives = 0x00000002;
constexpr uint32_t kFlagEvenType1IsRaid10 = 0x00000004;
constexpr uint32_t kFlagPiSupported = 0x00000100;
constexpr uint32_t kFlagPiMixing = 0x00000200;
constexpr uint32_t k4kModeOff = 0x00002000;
constexpr uint32_t kFlagIrccDisabled = 0x00020000;
// The same flags seen as bytes, as the controller-opening code reads them.
constexpr uint32_t kPiByte = 13;   // bit 0 PI supported, bit 1 PI mixing
// Byte 14 holds bits 16 to 23, so kFlagIrccDisabled (0x20000) is its bit 1.
constexpr uint32_t kIrccByte = 14;  // bit 1 consistency check disabled
}  // namespace mfg10

namespace disk0 {
constexpr uint32_t kSize = 120;
constexpr uint32_t kDevHandle = 4;
constexpr uint32_t kDiskNumber = 7;
constexpr uint32_t kHotSparePool = 10;
constexpr uint32_t kInquiryId = 16;  // vendor, product, revision, serial: 60 bytes
// Vendor 8 bytes, product 16, revision 4, serial 32: together 60, ending at 76.
constexpr uint32_t kInquiryIdSize = 60;
constexpr uint32_t kVendor = 16;
constexpr uint32_t kProduct = 24;
constexpr uint32_t kRevision = 40;
constexpr uint32_t kSerial = 44;
constexpr uint32_t kState = 80;
constexpr uint32_t kOfflineReason = 81;
constexpr uint32_t kIncompatibleReason = 82;
constexpr uint32_t kAttributes = 83;
constexpr uint32_t kStatusFlags = 84;
// The three LBA fields are 8 bytes each (88, 96, 104); block size follows at 112, and the page
// ends at 120.
constexpr uint32_t kDeviceMaxLba = 88;
constexpr uint32_t kHostMaxLba = 96;
constexpr uint32_t kCoercedMaxLba = 104;
constexpr uint32_t kBlockSize = 112;

constexpr uint8_t kStateNotConfigured = 0;
constexpr uint8_t kStateNotCompatible = 1;
constexpr uint8_t kStateOffline = 2;
constexpr uint8_t kStateOnline = 3;
constexpr uint8_t kStateHotSpare = 4;
constexpr uint8_t kStateDegraded = 5;
constexpr uint8_t kStateRebuilding = 6;
constexpr uint8_t kStateOptimal = 7;

constexpr uint32_t kFlagOutOfSync = 0x01;
constexpr uint32_t kFlagQuiesced = 0x02;
constexpr uint32_t kFlagInactiveVolume = 0x04;
constexpr uint32_t kFlagWriteCacheEnabled = 0x10;
constexpr uint32_t kFlagCapacityExpansionTarget = 0x20;
constexpr uint32_t kFlagNotCertified = 0x40;
}  // namespace disk0

namespace disk1 {
constexpr uint32_t kNumPaths = 4;
// Path i starts at 12 + 24i; its flags are the u16 at offset 22 within the entry.
constexpr uint32_t kPaths = 12;
constexpr uint32_t kPathSize = 24;
constexpr uint32_t kPathDevHandle = 0;
constexpr uint32_t kPathFlags = 22;
constexpr uint16_t kPathInvalid = 0x0001;
constexpr uint16_t kPathBroken = 0x0002;
}  // namespace disk1

namespace sasiounit0 {
constexpr uint32_t kNumPhys = 12;
// Phy i starts at 16 + 16i, so phy 2's attached handle is at 16 + 32 + 8 = 56.
constexpr uint32_t kPhys = 16;
constexpr uint32_t kPhySize = 16;
constexpr uint32_t kPhyAttachedDevHandle = 8;  // within a phy entry
}  // namespace sasiounit0

namespace sasexp0 {
constexpr uint32_t kEnclosureHandle = 10;
constexpr uint32_t kSasAddress = 12;
constexpr uint32_t kDevHandle = 24;
constexpr uint32_t kParentDevHandle = 26;
constexpr uint32_t kNumPhys = 32;
}  // namespace sasexp0

namespace sasdev0 {
constexpr uint32_t kSize = 56;
constexpr uint32_t kSlot = 8;
constexpr uint32_t kEnclosureHandle = 10;
constexpr uint32_t kSasAddress = 12;
constexpr uint32_t kParentDevHandle = 20;
constexpr uint32_t kPhyNumber = 22;
constexpr uint32_t kAccessStatus = 23;
constexpr uint32_t kDevHandle = 24;
constexpr uint32_t kDeviceInfo = 28;
constexpr uint32_t kFlags = 32;
constexpr uint32_t kPhysicalPort = 34;
constexpr uint32_t kDeviceName = 36;

constexpr uint8_t kAccessStatusUnusable = 7;
constexpr uint32_t kInfoSataDevice = 0x0080;
constexpr uint32_t kInfoStpTarget = 0x0200;
constexpr uint32_t kInfoSspTarget = 0x0400;
constexpr uint32_t kInfoAtapi = 0x2000;
constexpr uint32_t kInfoSep = 0x4000;
constexpr uint16_t kFlagPartialCapable = 0x0800;
// The kInfo* bits are tested against the u32 at kDeviceInfo, and the kFlag* bits against the u16
// at kFlags.
constexpr uint16_t kFlagSlumberCapable = 0x1000;
}  // namespace sasdev0

namespace sasphy0 {
constexpr uint32_t kPhyInfo = 24;
// Bits 27 and 28 of the u32 at kPhyInfo; shifting the masked value right by 27 gives 0 to 3.
constexpr uint32_t kPowerConditionMask = 0x18000000;
}  // namespace sasphy0

namespace log0 {
constexpr uint32_t kNumEntries = 16;
// Entry i starts at 20 + 48i, so entry 1's code is at 20 + 48 + 12 = 80.
constexpr uint32_t kEntries = 20;
constexpr uint32_t kEntrySize = 48;
// Within an entry.
constexpr uint32_t kEntryTimestamp = 0;
constexpr uint32_t kEntrySequence = 8;
constexpr uint32_t kEntryLocale = 10;
constexpr uint32_t kEntryCode = 12;
constexpr uint32_t kEntryData = 16;
// The data runs from 16 to the end of the 48-byte entry.
constexpr uint32_t kEntryDataSize = 32;
}  // namespace log0

namespace encl0 {
constexpr uint32_t kSize = 40;
constexpr uint32_t kLogicalId = 12;
constexpr uint32_t kEnclosureHandle = 22;
constexpr uint32_t kNumSlots = 24;
constexpr uint32_t kStartSlot = 26;
constexpr uint32_t kSepDevHandle = 30;
}  // namespace encl0

namespace raidcfg0 {
constexpr uint32_t kFixedSize = 48;
constexpr uint32_t kNumHotSpares = 8;
constexpr uint32_t kNumPhysDisks = 9;
constexpr uint32_t kNumVolumes = 10;
constexpr uint32_t kOwnerSasAddress = 16;
constexpr uint32_t kNumElements = 44;
// Element i starts at 48 + 8i; its type is the low four bits of the u16 at kElementFlags.
constexpr uint32_t kElements = 48;
constexpr uint32_t kElementSize = 8;
constexpr uint32_t kElementFlags = 0;
constexpr uint32_t kElementVolDevHandle = 2;
constexpr uint16_t kElementTypeMask = 0x000F;
constexpr uint16_t kElementTypeVolume = 0;
}  // namespace raidcfg0

}  // namespace page
