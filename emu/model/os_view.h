// How the host operating system sees what the driver maps: the SCSI host of
// an adapter, and the block device of a volume or drive with its partitions
// and whatever holds them. Only a topology that describes it has one; the
// firmware never reads any of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emu {

// What uses a disk or a partition, as the kernel would tell.
struct OsUse {
    std::string mount;   // mount point; "" = not mounted
    std::string fstype;  // file system type of that mount
    bool swap = false;   // active swap space
    std::vector<std::string> holders;  // block devices stacked on it ("dm-0")

    bool InUse() const { return !mount.empty() || swap || !holders.empty(); }
};

struct OsPartition {
    std::string name;  // "sda1": starts with the disk's name
    std::string dev;   // "8:1"
    OsUse use;
};

struct OsDisk {
    std::string block;  // kernel name, "sda"
    std::string dev;    // "8:0"
    std::vector<std::string> byId;  // names udev gives the whole disk, in listing order
    std::vector<OsPartition> partitions;
    OsUse use;
    bool busy = false;  // another program holds it open exclusively
};

struct AdapterOs {
    uint32_t scsiHost = 0;
};

}  // namespace emu
