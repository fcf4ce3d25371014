// The two messages that make a controller take requests through its queues:
// IOC Init tells it where the host keeps them, Port Enable starts its ports.
// Only the message-unit transport sends them, by doorbell handshake.
#pragma once

#include <stdint.h>

#include "lib/api/wire/ioc_facts.h"

namespace iocinit {
constexpr uint32_t kSize = 72;
constexpr uint32_t kReplySize = 20;
constexpr uint32_t kWhoInit = 0;
constexpr uint8_t kWhoInitHostDriver = 5;
constexpr uint32_t kMessageVersion = 12;
// The host speaks the oldest message version the library accepts.
constexpr uint16_t kMessageVersionValue = facts::kMinimumMessageVersion;
constexpr uint32_t kHeaderVersion = 14;
constexpr uint16_t kHeaderVersionValue = 0x3000;
constexpr uint32_t kRequestFrameWords = 26;
constexpr uint32_t kReplyPostDepth = 28;
constexpr uint32_t kReplyFreeDepth = 30;
constexpr uint32_t kSenseAddressHigh = 32;
constexpr uint32_t kReplyAddressHigh = 36;
constexpr uint32_t kRequestFrameBase = 40;
constexpr uint32_t kReplyPostQueue = 48;
constexpr uint32_t kReplyFreeQueue = 56;
constexpr uint32_t kTimeStamp = 64;
}  // namespace iocinit

namespace portenable {
constexpr uint32_t kRequestSize = 12;
constexpr uint32_t kReplySize = 20;
}  // namespace portenable
