// Identifying a drive: SAS device page, INQUIRY and VPD pages, capacity, and
// the power fields of physical disks.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "lib/objects.h"

struct IdentityTarget {
    AdapterObject* adapter;
    bool physDisk;  // RAID SCSI passthrough instead of SCSI IO
    uint16_t devHandle;
    uint8_t lun;
};

// SAS device page 0 by handle into the identity part; a volume's handle falls
// back to its WWID. Returns the page read status; dev0 (sasdev0::kSize
// bytes, may be null) receives the page when it was read.
QvsLib2Status FillSasLocation(const IdentityTarget& t, DeviceIdentity& identity, bool withPhysicalPort,
                              uint8_t* dev0 = nullptr);
// The SCSI identity of a device: INQUIRY, unit serial number, and for disks
// the identifier and capacity, then the rotation data. peripheralType
// receives INQUIRY byte 0 AND 0x1F.
QvsLib2Status FillScsiIdentity(const IdentityTarget& t, DeviceIdentity& identity, uint32_t* peripheralType,
                               bool capacityForAnyType);
// dev0: the device's SAS device page 0 when the caller has it, else null.
void FillPowerFields(const IdentityTarget& t, DeviceIdentity& identity, const uint8_t* dev0 = nullptr);

// Parsers of VPD answers (255-byte buffers), kept apart for their tests.
void ParseUnitSerial(const uint8_t* vpd80, DeviceIdentity& identity);
void ParseIdentifier(const uint8_t* vpd83, DeviceIdentity& identity);
bool VpdPageListed(const uint8_t* vpd00, uint8_t page);
