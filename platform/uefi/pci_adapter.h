// One controller as the UEFI program reaches it: the PCI I/O instance that
// carries its registers and buffers, found on one handle.
#pragma once

#include <stdint.h>

#include "platform/uefi/uefi.h"

struct PalAdapter {
    EFI_PCI_IO_PROTOCOL* pciIo;
    EFI_HANDLE controller;
    uint8_t memoryBar;  // 0-5
    uint32_t segment;
    uint32_t location;  // as lib/api/wire/pci_location.h packs it
};

namespace uefi {

// The register BAR among the six BAR dwords: the first 64-bit memory BAR,
// else the last 32-bit one; 0 when there is none.
uint8_t ChooseMemoryBar(const uint32_t bars[6]);

// IO, memory and bus mastering, with 64-bit addressing where the firmware
// allows it. EFI_SUCCESS or the failing call's status.
EFI_STATUS EnableControllerAttributes(EFI_PCI_IO_PROTOCOL* pciIo);

}  // namespace uefi
