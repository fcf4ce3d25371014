// The RAID action request: everything that changes the integrated-RAID
// configuration, and a few questions about it. The action's data, when it
// has any, moves as data out; what it returns comes back in the reply.
#pragma once

#include <stdint.h>

namespace raidaction {
constexpr uint32_t kRequestSize = 20;  // the data element follows
constexpr uint32_t kReplySize = 64;
constexpr uint32_t kAction = 0;          // u8
constexpr uint32_t kVolDevHandle = 4;    // u16, actions on a volume
constexpr uint32_t kPhysDiskNumber = 6;  // u8, actions on a physical disk
constexpr uint32_t kActionData = 16;     // u32
constexpr uint32_t kReplyDataOffset = 20;
constexpr uint32_t kReplyDataSize = 24;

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
