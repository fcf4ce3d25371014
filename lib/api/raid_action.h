// RAID action requests (function 0x15).
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

namespace raidaction {
constexpr uint8_t kIndicator = 0x01;
constexpr uint8_t kCreateVolume = 0x02;
constexpr uint8_t kDeleteVolume = 0x03;
constexpr uint8_t kDiskOffline = 0x0A;
constexpr uint8_t kDiskOnline = 0x0B;
constexpr uint8_t kFailDisk = 0x0F;
constexpr uint8_t kActivateVolume = 0x11;
constexpr uint8_t kCreateHotSpare = 0x1D;
constexpr uint8_t kDeleteHotSpare = 0x1E;
constexpr uint8_t kStartFunction = 0x21;
constexpr uint8_t kStopFunction = 0x22;
constexpr uint8_t kCompatibilityCheck = 0x23;
constexpr uint8_t kVendorAction = 0x81;
}  // namespace raidaction

QvsLib2Status QvsLib2RaidAction(const uint32_t* objectKey, uint8_t action);
