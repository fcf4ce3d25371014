// The operating system's name for a volume or a drive, and whether the
// operating system uses it: what an administrator needs to know before a
// command destroys what is on it. Only the Linux program has an operating
// system beneath it; the others find no device and no use.
#pragma once

#include <stdint.h>

struct Controller;

struct OsDevice {
    char name[32];     // kernel name, "sda"; "" when the OS has no device for it
    char stable[160];  // name under /dev/disk/by-id, "wwn-0x6a0f0c100000011e"; "" when none
};

// Finds the block device of the SCSI device at bus/target of the controller.
// False (out->name "") when there is none, as for an unmapped bus/target.
bool FindOsDevice(const Controller* controller, uint32_t bus, uint32_t target, OsDevice* out);

// The first use of the device or one of its partitions, as
// "/dev/sda2 is mounted on /" (cut to capacity); false when nothing uses it.
// A check that cannot be made counts as a use, and says so.
bool FindOsUse(const OsDevice& device, char* finding, uint32_t capacity);

// Each controller's SCSI host, and the stable names of the disks, are looked
// up once and kept; a program that outlives a driver reload or a disk
// change (the monitor) forgets them between its rounds.
void ForgetOsHosts();
