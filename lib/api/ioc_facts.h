// IOC Facts: what the firmware says about itself.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"

namespace facts {
constexpr uint32_t kMessageVersion = 0;     // u16
constexpr uint32_t kIocNumber = 6;          // u8
constexpr uint32_t kRequestCredit = 0x18;   // u16
constexpr uint32_t kProductId = 26;         // u16
constexpr uint32_t kCapabilities = 28;      // u32
constexpr uint32_t kFirmwareVersion = 0x20; // u32
constexpr uint32_t kMaxTargets = 0x2A;      // u16
constexpr uint32_t kMaxEnclosures = 0x2E;   // u16

constexpr uint16_t kMinimumMessageVersion = 0x0200;
constexpr uint16_t kProductTypeMask = 0xF000;
constexpr uint16_t kProductTypeSasIr = 0x2000;
constexpr uint32_t kCapIntegratedRaid = 0x00001000;
}  // namespace facts

// Copies min(*size, 68) bytes of the reply; *size becomes 0 on failure.
QvsLib2Status QvsLib2GetIocFacts(const uint32_t* adapterKey, void* buffer, uint32_t* size,
                                 QvsLib2LastStatus* status);
