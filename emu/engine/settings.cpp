/*
 * Reads the RAID limits and manufacturing flags from fixed offsets in the adapter's stored
 * configuration pages. The capacity helpers use these values to size drives and volumes. The
 * usable blocks of each member drive come from its coerced size less a metadata reserve. Volume
 * capacity is the smallest member's usable blocks times the member count, halved for mirrored
 * types.
 */
#include "emu/engine/settings.h"

#include <algorithm>

#include "emu/engine/raid_engine.h"
#include "emu/model/topology_fill.h"

namespace emu {

namespace {

// The static empty buffer lets callers hold a reference whether or not the page exists.
const Bytes& Current(const Adapter& a, const PageId& id) {
    static const Bytes none;
    auto it = a.pages.find(id);
    return it == a.pages.end() ? none : it->second.current;
}

constexpr uint32_t kFixedReserveMiB = 512;

}  // namespace

RaidLimits LimitsOf(const Adapter& a) {
    const Bytes& p = Current(a, PageId{0x01, 6, 0});
    RaidLimits l;
    l.capabilities = Get32(p, 4);
    // The drive limits sit at bytes 8 to 11 and 12 to 15, one byte per RAID level.
    for (int i = 0; i < 4; ++i) {
        l.maxDrives[i] = Get8(p, 8 + i);
        l.minDrives[i] = Get8(p, 12 + i);
    }
    l.maxHotSpares = Get8(p, 20);
    l.maxPhysDisks = Get8(p, 21);
    l.maxVolumes = Get8(p, 22);
    l.reserveMiB = Get16(p, 48);
    return l;
}

uint32_t Manufacturing4Flags(const Adapter& a) { return Get32(Current(a, PageId{0x09, 4, 0}), 8); }
uint32_t Manufacturing10Flags(const Adapter& a) { return Get32(Current(a, PageId{0x09, 10, 0}), 12); }
bool Raid10Supported(const Adapter& a) { return Get32(Current(a, PageId{0x09, 10, 0}), 4) != 0; }

bool FourKMode(const Adapter& a) {
    return (LimitsOf(a).capabilities & 0x20) && !(Manufacturing10Flags(a) & mfg10::k4KModeOff);
}

uint64_t UsableBlocks(const Adapter& a, const Device& d) {
    // kUsePage6Reserve covers two bits, and either one selects page 6's reserve. With 512 MiB and
    // 512-byte blocks, 1,048,576 blocks are reserved.
    uint64_t reserveMiB = (Manufacturing4Flags(a) & mfg4::kUsePage6Reserve) ? LimitsOf(a).reserveMiB : kFixedReserveMiB;
    uint64_t reserve = d.blockSize ? (reserveMiB << 20) / d.blockSize : 0;
    uint64_t blocks = d.blocks ? CoercedMaxLba(d) + 1 : 0;
    // A drive no larger than its reserve yields 0 usable blocks. A zero block size means no
    // reserve is subtracted.
    return blocks > reserve ? blocks - reserve : 0;
}

uint64_t VolumeCapacity(const Adapter& a, uint8_t type, const std::vector<const Device*>& drives) {
    if (drives.empty()) return 0;
    uint64_t usable = UINT64_MAX;
    for (const Device* d : drives) usable = std::min(usable, UsableBlocks(a, *d));
    const uint64_t n = drives.size();
    // Drives with 1000, 1200 and 1500 usable blocks give 1000 × 3 / 2 = 1500 blocks for a mirrored
    // type, or 3000 otherwise.
    return raid::IsMirrored(type) ? usable * n / 2 : usable * n;
}

void SizeUnsizedVolumes(Adapter& a) {
    for (auto& v : a.volumes) {
        // A nonzero maxLba marks a sized volume. A volume whose capacity comes out as 0 keeps
        // maxLba 0 and is tried again on the next call.
        if (v.maxLba || v.members.empty()) continue;
        std::vector<const Device*> drives;
        for (const auto& m : v.members) {
            const PhysDisk* pd = FindPhysDiskByNumber(a, m.physDiskNumber);
            const Device* d = pd ? DriveOfDisk(a, *pd) : nullptr;
            if (d) drives.push_back(d);
        }
        const uint64_t capacity = VolumeCapacity(a, v.type, drives);
        v.maxLba = capacity ? capacity - 1 : 0;
    }
}

}  // namespace emu
