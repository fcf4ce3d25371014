// Fields of the message frames every function shares (the header and the
// status words of a reply), of the IOC-level messages, and of the RAID
// action request, as the emulated firmware reads and writes them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace emu::layout {

namespace message {
constexpr size_t kReplyLengthWords = 2;  // u8, reply only
constexpr size_t kFunction = 3;          // u8
constexpr size_t kIocStatus = 14;        // u16, reply
constexpr size_t kLogInfo = 16;          // u32, reply
constexpr size_t kMinimumFrame = 4;
}  // namespace message

namespace ioc_facts {
constexpr size_t kMessageVersion = 0;     // u16
constexpr size_t kHeaderVersion = 4;      // u16
constexpr size_t kIocNumber = 6;          // u8
constexpr size_t kMaxChainDepth = 20;     // u8
constexpr size_t kWhoInit = 21;           // u8
constexpr size_t kNumberOfPorts = 22;     // u8
constexpr size_t kMsixVectors = 23;       // u8
constexpr size_t kRequestCredit = 24;     // u16
constexpr size_t kProductId = 26;         // u16
constexpr size_t kCapabilities = 28;      // u32
constexpr size_t kFirmwareVersion = 32;   // u32
constexpr size_t kRequestFrameWords = 36; // u16
constexpr size_t kMaxInitiators = 40;     // u16
constexpr size_t kMaxTargets = 42;        // u16
constexpr size_t kMaxExpanders = 44;      // u16
constexpr size_t kMaxEnclosures = 46;     // u16
constexpr size_t kProtocolFlags = 48;     // u16
constexpr size_t kHighPriorityCredit = 50; // u16
constexpr size_t kReplyPostQueueDepth = 52; // u16
constexpr size_t kReplyFrameWords = 54;   // u8
constexpr size_t kMaxVolumes = 55;        // u8
constexpr size_t kMaxDevHandle = 56;      // u16
constexpr size_t kMaxPersistentEntries = 58; // u16
constexpr size_t kMinDevHandle = 60;      // u16
}  // namespace ioc_facts

namespace ioc_init {
constexpr size_t kMessageVersion = 12;        // u16
constexpr size_t kRequestFrameWords = 26;     // u16
constexpr size_t kReplyDescriptorDepth = 28;  // u16
constexpr size_t kReplyFreeDepth = 30;        // u16
}  // namespace ioc_init

namespace port_facts {
constexpr size_t kPortNumber = 6;          // u8, request and reply
constexpr size_t kPortType = 21;           // u8, reply
constexpr size_t kMaxPostedBuffers = 22;   // u16, reply
constexpr uint8_t kPortTypeSas = 0x30;
}  // namespace port_facts

namespace raid_action {
constexpr size_t kAction = 0;           // u8
constexpr size_t kVolumeHandle = 4;     // u16
constexpr size_t kPhysDiskNumber = 6;   // u8
constexpr size_t kActionData = 16;      // u32, request
constexpr size_t kReplyData = 20;       // reply: what the action returns
}  // namespace raid_action

// Data sent with the compatibility check.
namespace compatibility_input {
constexpr size_t kSourceHandle = 0;     // u16
constexpr size_t kCandidateHandle = 2;  // u16
constexpr size_t kFlags = 4;            // u32
constexpr size_t kSize = 16;
}  // namespace compatibility_input

}  // namespace emu::layout
