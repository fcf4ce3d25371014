// The boot-BIOS image an adapter's flash holds: a PCI option ROM.
#pragma once

#include "emu/model/model.h"

namespace emu {

// Builds the image of `size` bytes (rounded up to 512) whose PCI data
// structure carries `version` (code revision in the high half, the two bytes
// after the structure in the low half).
Bytes BuildOptionRom(uint32_t version, uint32_t size, uint16_t vendorId, uint16_t deviceId);

}  // namespace emu
