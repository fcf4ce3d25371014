// What the adapter's stored settings pages tell the RAID firmware: the
// limits and capabilities of IOC page 6 and the manufacturing flags.
#pragma once

#include <cstdint>
#include <vector>

#include "emu/model/model.h"

namespace emu {

struct RaidLimits {
    uint32_t capabilities = 0;  // 0x01 hot spares, 0x02 RAID0, 0x04 RAID1E, 0x08 RAID1, 0x10 RAID10, 0x20 4K sectors
    uint8_t maxDrives[4] = {};  // by RAID0, RAID1, RAID1E, RAID10
    uint8_t minDrives[4] = {};
    uint8_t maxHotSpares = 0;
    uint8_t maxPhysDisks = 0;
    uint8_t maxVolumes = 0;
    uint16_t reserveMiB = 0;  // per-drive metadata reserve, when manufacturing page 4 asks for it
};

namespace mfg10 {
constexpr uint32_t kRaid1EEvenOnly = 0x00000002;
constexpr uint32_t kEvenRaid1EIsRaid10 = 0x00000004;
constexpr uint32_t kPiSupported = 0x00000100;
constexpr uint32_t kPiMixing = 0x00000200;
constexpr uint32_t k4KModeOff = 0x00002000;
constexpr uint32_t kCheckDisabled = 0x00020000;
}  // namespace mfg10

namespace mfg4 {
constexpr uint32_t kSsdProtocolMixing = 0x00008000;
constexpr uint32_t kUsePage6Reserve = 0x00030000;
}  // namespace mfg4

RaidLimits LimitsOf(const Adapter& a);
uint32_t Manufacturing4Flags(const Adapter& a);
uint32_t Manufacturing10Flags(const Adapter& a);
bool Raid10Supported(const Adapter& a);
// 4096-byte sectors are accepted when IOC page 6 offers them and
// manufacturing page 10 does not switch the mode off.
bool FourKMode(const Adapter& a);
// Blocks of a drive a volume member can use: the coerced size less the
// metadata reserve (512 MiB unless manufacturing page 4 selects IOC page 6's).
uint64_t UsableBlocks(const Adapter& a, const Device& d);
// Blocks a volume of `type` holds on these drives: the smallest member's
// usable blocks for each member, half of that for mirrored types.
uint64_t VolumeCapacity(const Adapter& a, uint8_t type, const std::vector<const Device*>& drives);
// Gives every volume without a size (maxLba 0) the size creation would have
// given it; needs the adapter's stored pages, which choose the reserve.
void SizeUnsizedVolumes(Adapter& a);

}  // namespace emu
