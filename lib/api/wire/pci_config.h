// A PCI function's configuration space, as the direct builds' discovery
// reads it: the standard header's identity, revision, BARs and subsystem.
#pragma once

#include <stdint.h>

namespace pcicfg {

constexpr uint16_t kVendorId = 0x00;           // u16
constexpr uint16_t kDeviceId = 0x02;           // u16
constexpr uint16_t kRevision = 0x08;           // u8
constexpr uint16_t kBars = 0x10;               // kBarCount u32
constexpr uint32_t kBarCount = 6;
constexpr uint16_t kSubsystemVendorId = 0x2C;  // u16
constexpr uint16_t kSubsystemId = 0x2E;        // u16
constexpr uint32_t kHeaderSize = 64;           // the standard header, all of the above

constexpr uint16_t Bar(uint32_t index) { return static_cast<uint16_t>(kBars + 4 * index); }

// The low bits of a BAR dword: I/O or memory, and a memory BAR's width (a
// 64-bit BAR takes the next dword as its upper half).
constexpr uint32_t kBarIoSpace = 0x1;
constexpr uint32_t kBarTypeMask = 0x6;
constexpr uint32_t kBarType32 = 0x0;
constexpr uint32_t kBarType64 = 0x4;
constexpr uint32_t kBarFlagBits = 0xF;

}  // namespace pcicfg
