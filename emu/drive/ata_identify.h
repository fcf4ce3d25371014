// ATA IDENTIFY DEVICE data of a SATA drive (256 little-endian words).
#pragma once

#include "emu/model/model.h"

namespace emu {

Bytes AtaIdentify(const Device& d);

}  // namespace emu
