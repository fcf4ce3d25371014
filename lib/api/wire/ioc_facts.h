// IOC Facts: what the firmware says about itself, asked for with a request
// that carries nothing but its function code.
#pragma once

#include <stdint.h>

constexpr uint32_t kIocFactsSize = 68;  // the reply

namespace facts {
constexpr uint32_t kRequestSize = 12;

constexpr uint32_t kMessageVersion = 0;      // u16
constexpr uint32_t kIocNumber = 6;           // u8
constexpr uint32_t kRequestCredit = 24;      // u16
constexpr uint32_t kProductId = 26;          // u16
constexpr uint32_t kCapabilities = 28;       // u32
constexpr uint32_t kFirmwareVersion = 32;    // u32
constexpr uint32_t kRequestFrameWords = 36;  // u16
constexpr uint32_t kMaxTargets = 42;         // u16
constexpr uint32_t kMaxExpanders = 44;       // u16
constexpr uint32_t kMaxEnclosures = 46;      // u16
constexpr uint32_t kReplyFrameWords = 54;    // u8
constexpr uint32_t kMaxVolumes = 55;         // u8

constexpr uint16_t kMinimumMessageVersion = 0x0200;
constexpr uint16_t kProductTypeMask = 0xF000;
constexpr uint16_t kProductTypeSasIr = 0x2000;
constexpr uint32_t kCapIntegratedRaid = 0x00001000;
}  // namespace facts
