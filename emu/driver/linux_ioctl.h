// The control-device ioctl records of the Linux SAS driver, as the driver
// defines them for 64-bit processes (pointer fields 8 bytes, naturally
// aligned). Kept apart from any transport header on purpose: a layout
// mistake on either side makes the tests fail instead of agreeing with itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace emu::linux_ioctl {

constexpr unsigned long ReadWriteRequest(unsigned nr, unsigned size) {
    return (3UL << 30) | (static_cast<unsigned long>(size) << 16) | (static_cast<unsigned long>('L') << 8) | nr;
}

// Common header of every record.
constexpr size_t kIocNumberAt = 0;
constexpr size_t kPortAt = 4;
constexpr size_t kMaxDataSizeAt = 8;
constexpr size_t kCommonHeaderSize = 12;

// Adapter information.
constexpr unsigned kAdapterInfoNr = 17;
constexpr size_t kAdapterInfoSize = 92;
constexpr size_t kAdapterTypeAt = 12;
constexpr size_t kAdapterPortAt = 16;
constexpr size_t kPciDeviceIdAt = 20;
constexpr size_t kHardwareRevisionAt = 24;
constexpr size_t kSubsystemDeviceAt = 28;
constexpr size_t kSubsystemVendorAt = 32;
constexpr size_t kFirmwareVersionAt = 40;
constexpr size_t kBiosVersionAt = 44;
constexpr size_t kDriverVersionAt = 48;
constexpr size_t kDriverVersionSize = 32;
constexpr size_t kScsiIdAt = 81;
constexpr size_t kPciLocationAt = 84;
constexpr size_t kPciSegmentAt = 88;

// Command (request/reply exchange).
constexpr unsigned kCommandNr = 20;
constexpr size_t kTimeoutAt = 12;
constexpr size_t kReplyPtrAt = 16;
constexpr size_t kDataInPtrAt = 24;
constexpr size_t kDataOutPtrAt = 32;
constexpr size_t kSensePtrAt = 40;
constexpr size_t kMaxReplyAt = 48;
constexpr size_t kDataInLengthAt = 52;
constexpr size_t kDataOutLengthAt = 56;
constexpr size_t kMaxSenseAt = 60;
constexpr size_t kSgeOffsetAt = 64;
constexpr size_t kFrameAt = 68;
constexpr size_t kCommandSize = 72;  // sizeof the header, first frame word included

// Bus/target/handle mapping.
constexpr unsigned kMappingNr = 31;
constexpr size_t kMappingSize = 24;
constexpr size_t kTargetAt = 12;
constexpr size_t kBusAt = 16;
constexpr size_t kHandleAt = 20;

// Event log: query (capacity, entries held, filter), enable (filter), report
// (as many 200-byte events as the header's maximum data size has room for).
// No pointers: the numbers are the same for 32- and 64-bit processes.
constexpr unsigned kEventQueryNr = 21;
constexpr size_t kEventQuerySize = 32;
constexpr size_t kEventCapacityAt = 12;     // u16
constexpr size_t kEventEntriesHeldAt = 14;  // u16
constexpr size_t kEventQueryTypesAt = 16;   // 4 x u32
constexpr unsigned kEventEnableNr = 22;
constexpr size_t kEventEnableSize = 28;
constexpr size_t kEventEnableTypesAt = 12;  // 4 x u32
constexpr size_t kEventTypeWords = 4;
constexpr unsigned kEventReportNr = 23;
constexpr size_t kEventReportFirstAt = 12;
constexpr size_t kEventEntrySize = 200;
constexpr size_t kEventCodeAt = 0;     // u32, within an event
constexpr size_t kEventContextAt = 4;  // u32
constexpr size_t kEventDataAt = 8;
constexpr size_t kEventDataSize = 192;
constexpr size_t kEventReportSize = kEventReportFirstAt + kEventEntrySize;

constexpr unsigned long kAdapterInfo = ReadWriteRequest(kAdapterInfoNr, kAdapterInfoSize);
constexpr unsigned long kCommand = ReadWriteRequest(kCommandNr, kCommandSize);
constexpr unsigned long kMapping = ReadWriteRequest(kMappingNr, kMappingSize);
static_assert(kAdapterInfo == 0xC05C4C11UL, "adapter information request number");
static_assert(kCommand == 0xC0484C14UL, "command request number");
static_assert(kMapping == 0xC0184C1FUL, "mapping request number");
constexpr unsigned long kEventQuery = ReadWriteRequest(kEventQueryNr, kEventQuerySize);
constexpr unsigned long kEventEnable = ReadWriteRequest(kEventEnableNr, kEventEnableSize);
constexpr unsigned long kEventReport = ReadWriteRequest(kEventReportNr, kEventReportSize);
static_assert(kEventQuery == 0xC0204C15UL, "event query request number");
static_assert(kEventEnable == 0xC01C4C16UL, "event enable request number");
static_assert(kEventReport == 0xC0D44C17UL, "event report request number");

// Largest request frame the IOC accepts, and largest data buffer the driver
// will stage for one command.
constexpr size_t kMaxFrameBytes = 128;
constexpr size_t kMaxDataBytes = 16u << 20;

}  // namespace emu::linux_ioctl
