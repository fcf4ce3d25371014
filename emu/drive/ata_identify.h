// ATA IDENTIFY DEVICE data of a SATA drive (256 little-endian words).
#pragma once

#include <string>

#include "emu/model/model.h"

namespace emu {

Bytes AtaIdentify(const Device& d);

// The 20-character serial number field of IDENTIFY DEVICE (words 10-19):
// the drive's serial right-justified in blanks. The SCSI translation of a
// SATA drive builds its unit serial number and T10 designator from it.
std::string AtaSerialField(const Device& d);

}  // namespace emu
