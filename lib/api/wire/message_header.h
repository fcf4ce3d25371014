// The header every request and reply shares: where the function code sits,
// the message flags, and the completion status a reply carries. The fields
// of each message proper are in that message's own header.
#pragma once

#include <stdint.h>

namespace message {
constexpr uint32_t kReplyLengthWords = 2;  // u8, reply: its own length in 4-byte words
constexpr uint32_t kFunction = 3;          // u8, request and reply
constexpr uint32_t kMessageFlags = 7;      // u8, request
constexpr uint32_t kIocStatus = 14;        // u16, reply
constexpr uint32_t kIocLogInfo = 16;       // u32, reply
// A shorter reply carries no status.
constexpr uint32_t kMinimumReplyWithStatus = 20;
// IOCStatus: the low 15 bits are the status proper; the top bit says the
// IOCLogInfo is valid.
constexpr uint16_t kLogInfoValid = 0x8000;
constexpr uint16_t kStatusMask = 0x7FFF;
}  // namespace message

// Firmware IOCStatus values the library acts on.
namespace iocstatus {
constexpr uint16_t kSuccess = 0x0000;
constexpr uint16_t kInvalidFunction = 0x0001;
constexpr uint16_t kConfigInvalidAction = 0x0020;
constexpr uint16_t kConfigInvalidType = 0x0021;
constexpr uint16_t kConfigInvalidPage = 0x0022;
constexpr uint16_t kScsiDataOverrun = 0x0044;
constexpr uint16_t kScsiDataUnderrun = 0x0045;
}  // namespace iocstatus
