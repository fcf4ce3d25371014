// What a SCSI target behind the controller says about itself: a drive, an
// enclosure processor, or a RAID volume as the host sees it.
#pragma once

#include <string>

#include "emu/model/model.h"

namespace emu {

struct LogicalUnit {
    uint8_t peripheralType = 0;  // 0 disk, 0x0D enclosure services, 0x14 host-managed zoned
    uint8_t lun = 0;
    bool removable = false;
    bool sata = false;  // answered by the controller's SCSI-to-ATA translation
    bool piCapable = false;
    uint8_t piType = 0;
    std::string vendor, product, revision, serial, unitSerial, fru;
    std::string ataModel;
    Bytes ataIdentify;  // SATA: the drive's IDENTIFY DEVICE data (ATA Information VPD page)
    uint64_t blocks = 0;
    uint32_t blockSize = 0;
    uint8_t physicalBlockExponent = 0;
    uint16_t rotationRate = 0;
    uint8_t formFactor = 0;
    std::string designator;  // NAA, NAA16, EUI64 or T10
    uint64_t name = 0;       // logical unit name
    uint64_t nameExtension = 0;  // second half of a 16-byte NAA name
    uint64_t portAddress = 0;    // SAS address of the target port (0 = none)
    uint64_t deviceName = 0;     // SAS target device name (0 = none)
};

LogicalUnit UnitOfDevice(const Device& d);
LogicalUnit UnitOfVolume(const Adapter& a, const Volume& v);

}  // namespace emu
