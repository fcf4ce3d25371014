// The controller's system-interface registers and the queue entries only the
// message-unit transport writes and reads. Register offsets are bytes from
// the start of the register window; every register is 32 bits, read and
// written whole.
#pragma once

#include <stdint.h>

namespace mu {

namespace reg {
constexpr uint32_t kDoorbell = 0x00;
constexpr uint32_t kDiagKey = 0x04;
constexpr uint32_t kDiagControl = 0x08;
constexpr uint32_t kIntStatus = 0x30;
constexpr uint32_t kReplyFreeIndex = 0x48;
constexpr uint32_t kReplyPostIndex = 0x6C;
constexpr uint32_t kRequestPostLow = 0xC0;
constexpr uint32_t kRequestPostHigh = 0xC4;
}  // namespace reg

namespace doorbell {
constexpr uint32_t kStateMask = 0xF0000000;
constexpr uint32_t kInUse = 0x08000000;
constexpr uint32_t kDataMask = 0x0000FFFF;
constexpr uint32_t kFaultCodeMask = 0x0000FFFF;  // in FAULT: the firmware's reason
constexpr uint32_t kHandshake = 0x42000000;
constexpr uint32_t kLengthShift = 16;
}  // namespace doorbell

namespace state {
constexpr uint32_t kReset = 0x00000000;
constexpr uint32_t kReady = 0x10000000;
constexpr uint32_t kOperational = 0x20000000;
constexpr uint32_t kFault = 0x40000000;
}  // namespace state

namespace diag {
constexpr uint32_t kResetAdapter = 0x00000004;
constexpr uint32_t kWriteEnabled = 0x00000080;
// The controller's unlock key, written to DiagKey one value at a time.
constexpr uint32_t kUnlockKey[7] = {0xF, 0x4, 0xB, 0x2, 0x7, 0xD, 0x9};
}  // namespace diag

namespace intr {
constexpr uint32_t kDoorbellWritten = 0x00000001;   // the controller wrote Doorbell
constexpr uint32_t kReplyPosted = 0x00000008;
constexpr uint32_t kHostWritePending = 0x80000000;  // the controller has not taken our Doorbell write
constexpr uint32_t kClearAll = 0xFFFFFFFF;
}  // namespace intr

// Queue geometry: one request in flight, one reply frame, 16-entry queues.
constexpr uint32_t kQueueDepth = 16;
constexpr uint32_t kReplyDescriptorSize = 8;
constexpr uint32_t kReplyPostQueueBytes = kQueueDepth * kReplyDescriptorSize;
constexpr uint32_t kReplyFreeQueueBytes = kQueueDepth * 4;
constexpr uint32_t kReplyFramesAllocated = 16;
constexpr uint32_t kSenseBufferBytes = 252;
constexpr uint16_t kMessageSlot = 1;

// Reply descriptor: flags (low 4 bits the type), MSI-X index, slot, frame address.
namespace replydesc {
constexpr uint32_t kFlags = 0;
constexpr uint32_t kSlot = 2;
constexpr uint32_t kFrameAddress = 4;
constexpr uint8_t kTypeMask = 0x0F;
constexpr uint8_t kTypeScsiSuccess = 0x0;
constexpr uint8_t kTypeUnused = 0xF;
}  // namespace replydesc

namespace requestdesc {
constexpr uint8_t kFlagsScsiIo = 0x00;
constexpr uint8_t kFlagsDefault = 0x08;
}  // namespace requestdesc

namespace sge {
constexpr uint32_t kSimpleSize = 12;
constexpr uint32_t kIeeeSize = 16;
constexpr uint32_t kSimpleToHost = 0xD3000000;
constexpr uint32_t kSimpleToController = 0xD7000000;
constexpr uint32_t kSimpleLengthMask = 0x00FFFFFF;
constexpr uint32_t kIeeeFlagsAt = 15;
constexpr uint8_t kIeeeEndOfList = 0x40;
}  // namespace sge

// Poll intervals.
constexpr uint32_t kDoorbellPollUs = 10000;
constexpr uint32_t kDoorbellPollsPerSecond = 100;
constexpr uint32_t kHandshakeStepSeconds = 3;
constexpr uint32_t kReplyPollUs = 10000;
constexpr uint32_t kDefaultReplyPolls = 3000;
constexpr uint32_t kOperationalPolls = 220;
constexpr uint32_t kOperationalPollUs = 100000;

}  // namespace mu
