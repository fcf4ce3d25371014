/*
 * Builds the LogicalUnit the SCSI command layer answers from. The source is either a model Device
 * (a drive or an enclosure processor) or a RAID Volume. A volume has a fixed identity and takes
 * its block size and rotation rate from its first member's drive.
 */
#include "emu/drive/logical_unit.h"

#include <cstdio>

#include "emu/drive/ata_identify.h"

namespace emu {

LogicalUnit UnitOfDevice(const Device& d) {
    LogicalUnit u;
    // An enclosure processor wins over the zoned flag, and anything else is a plain disk.
    u.peripheralType = d.enclosureProcessor ? 0x0D : d.zoned ? 0x14 : 0x00;
    u.lun = d.lun;
    u.removable = d.removable;
    u.sata = d.protocol == Protocol::Sata && !d.enclosureProcessor;
    u.piCapable = d.piCapable;
    u.piType = d.piType;
    u.vendor = d.vendor;
    u.product = d.product;
    u.revision = d.revision;
    u.serial = d.serial;
    // Without its own unit serial, a unit reports the drive serial on VPD page 0x80.
    u.unitSerial = d.unitSerial.empty() ? d.serial : d.unitSerial;
    u.fru = d.fruPartNumber;
    u.ataModel = d.ataModel;
    if (u.sata) {
        // The translation layer reads the drive's identity from IDENTIFY DEVICE.
        u.ataIdentify = AtaIdentify(d);
        // For SATA this replaces the serial chosen above with the IDENTIFY serial field.
        u.unitSerial = AtaSerialField(d);
    }
    u.blocks = d.blocks;
    u.blockSize = d.blockSize;
    u.physicalBlockExponent = d.physicalBlockExponent;
    u.rotationRate = d.rotationRate;
    u.formFactor = d.formFactor;
    u.designator = d.enclosureProcessor ? "NAA" : d.designator;
    u.name = d.wwn;
    u.portAddress = d.sasAddress;
    // A SATA unit reports no SAS target device name (0 means none).
    u.deviceName = u.sata ? 0 : d.deviceName;
    return u;
}

LogicalUnit UnitOfVolume(const Adapter& a, const Volume& v) {
    LogicalUnit u;
    u.vendor = "QVS";
    u.product = "Logical Volume";
    u.revision = "3000";
    char serial[24];
    // Writes the WWID as 16 uppercase hex digits; 17 bytes with the terminator fit in 24.
    std::snprintf(serial, sizeof serial, "%016llX", static_cast<unsigned long long>(v.wwid));
    u.serial = "";
    u.unitSerial = serial;
    // maxLba is the last addressable block, so the count is one more.
    u.blocks = v.maxLba + 1;
    u.blockSize = 512;
    // Block size stays 512 unless the first member resolves to a drive.
    if (!v.members.empty()) {
        const PhysDisk* pd = FindPhysDiskByNumber(a, v.members[0].physDiskNumber);
        const Device* d = pd ? DriveOfDisk(a, *pd) : nullptr;
        if (d) {
            u.blockSize = d->blockSize;
            u.rotationRate = d->rotationRate;
            u.formFactor = 0;
        }
    }
    u.designator = "NAA16";
    u.name = v.wwid;
    // The IOC number goes in the high 32 bits and the handle in the low ones: IOC 1, handle 0x11E
    // gives 0x000000010000011E.
    u.nameExtension = (static_cast<uint64_t>(a.iocNumber) << 32) | v.handle;
    return u;
}

}  // namespace emu
