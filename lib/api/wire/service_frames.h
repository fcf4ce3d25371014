// Frame layouts of the adapter services, as the library builds and reads
// them: Port Facts, firmware upload and download, toolbox, SMP passthrough,
// SAS IO unit control and SCSI task management. Of these only the upload of
// the boot BIOS serves a command of the program (its version).
#pragma once

#include <stdint.h>

#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"

namespace svc {

constexpr uint32_t kFunctionAt = message::kFunction;
constexpr uint32_t kMessageFlagsAt = message::kMessageFlags;

namespace portfacts {
constexpr uint8_t kFunction = function::kPortFacts;
constexpr uint32_t kRequestSize = 12;
constexpr uint32_t kReplySize = 28;
constexpr uint32_t kPortNumber = 6;        // u8, request and reply
constexpr uint32_t kReplyPortType = 21;    // u8
constexpr uint32_t kReplyMaxPostedCmdBuffers = 22;  // u16
}  // namespace portfacts

// Firmware upload and download move an image one piece at a time, in frames
// of one layout: offset and size of a piece sit directly in the frame on
// current adapters, in a transaction element on earlier ones. The piece is
// the data element that follows the frame.
namespace image {
constexpr uint32_t kImageType = 0;  // u8
constexpr uint32_t kCurrentSize = 32;
constexpr uint32_t kCurrentOffset = 24;
constexpr uint32_t kCurrentLength = 28;
constexpr uint32_t kPreviousSize = 36;
constexpr uint32_t kPreviousDetailsLength = 22;
constexpr uint8_t kDetailsLength = 12;
constexpr uint32_t kPreviousOffset = 28;
constexpr uint32_t kPreviousLength = 32;
}  // namespace image

namespace upload {
constexpr uint8_t kFunction = function::kFirmwareUpload;
constexpr uint8_t kImageTypeBootBios = 2;
constexpr uint32_t kReplySize = 24;
constexpr uint32_t kReplyActualImageSize = 20;  // u32: the whole image's size
}  // namespace upload

namespace download {
constexpr uint8_t kFunction = function::kFirmwareDownload;
constexpr uint8_t kFlagLastSegment = 0x01;  // message flags
constexpr uint32_t kReplySize = 20;
constexpr uint32_t kTimeoutSeconds = 60;
}  // namespace download

namespace toolbox {
constexpr uint8_t kFunction = function::kToolbox;
constexpr uint32_t kTool = 0;  // u8 (the message unit reads the u16 there)
constexpr uint32_t kTimeoutSeconds = 512;
constexpr uint32_t kReplySize = 24;

// Tool 0: clean. Each selector bit names one kind of persistent data.
constexpr uint8_t kToolClean = 0;
constexpr uint32_t kCleanRequestSize = 16;
constexpr uint32_t kCleanSelector = 12;  // u32
constexpr uint32_t kCleanEventLog = 0x20000000;
constexpr uint32_t kCleanPersistentMapping = 0x04000000;

// Tool 3: diagnostic command. The command text goes out as data, the
// console's answer comes back as data; the data element follows byte 48.
constexpr uint8_t kToolDiagCommand = 3;
constexpr uint32_t kDiagRequestSize = 60;
constexpr uint32_t kDiagDataElement = 48;
constexpr uint32_t kDiagCommandLength = 12;  // u32
constexpr uint32_t kDiagOutputCapacity = 16; // u32
constexpr uint32_t kDiagReplyOutputLength = 20;  // u32

// Tool 6: the library never sends it, but the message unit must know it,
// whose data element differs from the other tools' on current adapters.
constexpr uint8_t kToolIsthmus = 6;
}  // namespace toolbox

namespace smp {
constexpr uint8_t kFunction = function::kSmpPassthrough;
constexpr uint32_t kRequestSize = 32;
constexpr uint32_t kReplySize = 28;
constexpr uint32_t kPhysicalPort = 0;  // u8
constexpr uint8_t kAnyPort = 0xFF;
constexpr uint32_t kRequestDataLength = 4;  // u16
constexpr uint32_t kSasAddress = 16;        // u64
constexpr uint32_t kReplyResponseDataLength = 20;  // u16
constexpr uint32_t kReplySasStatus = 24;    // u8
}  // namespace smp

namespace iounit {
constexpr uint8_t kFunction = function::kSasIoUnitControl;
constexpr uint32_t kRequestSize = 44;
constexpr uint32_t kReplySize = 20;
constexpr uint32_t kOperation = 0;   // u8
constexpr uint32_t kDevHandle = 4;   // u16
constexpr uint32_t kPhyNumber = 14;  // u8
constexpr uint8_t kOperationUnchecked = 0x80;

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
constexpr uint8_t kFunction = function::kTaskManagement;
constexpr uint32_t kRequestSize = 52;
constexpr uint32_t kReplySize = 28;
constexpr uint32_t kDevHandle = 0;   // u16
constexpr uint32_t kTaskType = 5;    // u8
constexpr uint32_t kLunField = 12;   // 8 bytes
constexpr uint32_t kLunFieldSize = 8;
constexpr uint32_t kLunByte = 19;    // last byte of the LUN field
constexpr uint32_t kReplyResponseCode = 4;       // u8
constexpr uint32_t kReplyTerminationCount = 20;  // u32

constexpr uint8_t kAbortTask = 1;
constexpr uint8_t kAbortTaskSet = 2;
constexpr uint8_t kTargetReset = 3;  // addresses the target: no LUN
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

}  // namespace svc
