// Request and reply fields of the adapter services the emulated firmware
// answers beyond pages and RAID actions, as the firmware reads them. The
// library that builds these frames keeps its own names; neither side borrows
// the other's, so a wrong offset on one side fails the service tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace emu::layout {

// Firmware upload and download share one layout. They carry the piece's offset and size directly in
// the frame on current adapters, and in a transaction-context element on the
// earlier ones.
namespace image_transfer {
constexpr size_t kImageType = 0;                 // u8
constexpr size_t kCurrentOffset = 24;            // u32
constexpr size_t kCurrentLength = 28;            // u32
constexpr size_t kPreviousDetailsLength = 22;    // u8, of the context element
constexpr uint8_t kDetailsLength = 12;
constexpr size_t kPreviousOffset = 28;           // u32
constexpr size_t kPreviousLength = 32;           // u32
constexpr size_t kPreviousSize = 36;
constexpr size_t kReplyActualSize = 20;          // u32, upload reply: the whole image's size
}  // namespace image_transfer

namespace toolbox {
constexpr size_t kTool = 0;  // u8
constexpr uint8_t kToolClean = 0;
constexpr uint8_t kToolDiagCommand = 3;
constexpr size_t kCleanSelector = 12;            // u32
constexpr uint32_t kCleanEventLog = 0x20000000;
constexpr uint32_t kCleanPersistentMapping = 0x04000000;
constexpr size_t kDiagRequestSize = 60;
constexpr size_t kDiagCommandLength = 12;        // u32, bytes of command text sent
constexpr size_t kDiagOutputCapacity = 16;       // u32, room for the console's answer
constexpr size_t kDiagReplyOutputLength = 20;    // u32, reply
}  // namespace toolbox

namespace smp {
constexpr size_t kPhysicalPort = 0;              // u8
constexpr uint8_t kAnyPort = 0xFF;
constexpr size_t kRequestDataLength = 4;         // u16
constexpr size_t kSasAddress = 16;               // u64
constexpr size_t kReplyResponseDataLength = 20;  // u16
}  // namespace smp

namespace iounit {
constexpr size_t kOperation = 0;   // u8
constexpr size_t kDevHandle = 4;   // u16
constexpr size_t kPhyNumber = 14;  // u8
constexpr uint8_t kClearPersistentMapping = 2;
constexpr uint8_t kPhyLinkReset = 6;
constexpr uint8_t kPhyHardReset = 7;
constexpr uint8_t kPhyClearErrorLog = 8;
constexpr uint8_t kRescanDevices = 11;
constexpr uint8_t kRemoveDevice = 13;
constexpr uint8_t kEnableDeviceLed = 16;
constexpr uint8_t kDisableDeviceLed = 17;
constexpr uint8_t kEnableSpinup = 18;
constexpr uint8_t kDisableSpinup = 19;
}  // namespace iounit

namespace task {
constexpr size_t kDevHandle = 0;              // u16
constexpr size_t kTaskType = 5;               // u8
constexpr size_t kLunByte = 19;               // last byte of the 8-byte LUN field at 12
constexpr size_t kReplyResponseCode = 4;      // u8
constexpr size_t kReplyTerminationCount = 20; // u32
constexpr uint8_t kAbortTask = 1;
constexpr uint8_t kAbortTaskSet = 2;
constexpr uint8_t kTargetReset = 3;
constexpr uint8_t kLogicalUnitReset = 5;
constexpr uint8_t kClearTaskSet = 6;
constexpr uint8_t kQueryTask = 7;
constexpr uint8_t kClearAca = 8;
constexpr uint8_t kQueryTaskSet = 9;
constexpr uint8_t kQueryAsyncEvent = 10;
constexpr uint8_t kResponseComplete = 0x00;
constexpr uint8_t kResponseNotSupported = 0x04;
constexpr uint8_t kResponseSucceeded = 0x08;
constexpr uint8_t kResponseInvalidLun = 0x09;
}  // namespace task

}  // namespace emu::layout
