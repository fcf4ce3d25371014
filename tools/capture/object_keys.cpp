// The library's keys of an adapter's objects, found through its lists:
// host devices, the members of every volume (foreign ones included) and the
// hot spares. RAID physical disks are hidden from host I/O, so they are
// reached by their physical-disk keys.
#include "lib/api/qvslib2.h"
#include "tools/capture/capture.h"

namespace capture {

ObjectKeys CollectObjectKeys(uint32_t adapterKey) {
    ObjectKeys keys;
    keys.adapter = adapterKey;
    constexpr uint32_t kVolumeDevice = 29;
    uint32_t count = 0;
    QvsLib2GetDeviceCount(&adapterKey, &count);
    for (uint32_t i = 0; i < count; ++i) {
        DeviceInfo d{};
        uint32_t size = sizeof d;
        if (QvsLib2GetDeviceInfo(&adapterKey, i, nullptr, &d, &size) != kQvsOk || d.peripheralType == kVolumeDevice)
            continue;
        keys.drives[d.identity.devHandle] = d.deviceKey;
        keys.capacities[d.identity.devHandle] = {d.identity.lastLba, d.identity.blockLength};
    }
    count = 0;
    QvsLib2GetVolumeCount(&adapterKey, &count);
    for (uint32_t v = 0; v < count; ++v) {
        VolumeInfo volume{};
        uint32_t size = sizeof volume;
        if (QvsLib2GetVolumeInfo(nullptr, v, &adapterKey, 1, &volume, &size) != kQvsOk) continue;
        keys.volumes[volume.devHandle] = volume.volumeKey;
        uint32_t members = 0;
        QvsLib2GetVolumePhysDiskCount(&volume.volumeKey, &members);
        for (uint32_t m = 0; m < members; ++m) {
            PhysDiskInfo disk{};
            uint32_t diskSize = sizeof disk;
            if (QvsLib2GetPhysDiskInfo(nullptr, m, &volume.volumeKey, 1, &disk, &diskSize) == kQvsOk)
                keys.drives[disk.raid.devHandle] = disk.physDiskKey;
        }
    }
    count = 0;
    QvsLib2GetHotSpareCount(&adapterKey, &count);
    for (uint32_t s = 0; s < count; ++s) {
        HotSpareInfo disk{};
        uint32_t size = sizeof disk;
        if (QvsLib2GetHotSpareInfo(nullptr, s, &adapterKey, 1, &disk, &size) == kQvsOk)
            keys.drives[disk.raid.devHandle] = disk.physDiskKey;
    }
    return keys;
}

}  // namespace capture
