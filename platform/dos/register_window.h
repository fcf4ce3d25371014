// A controller's register window, mapped into the linear address space by
// the DPMI host; it stays mapped until the program ends.
#pragma once

#include <stdint.h>

#include "transport/direct/platform_ops.h"

struct PalAdapter {
    uint32_t registerBar;  // physical base, flag bits cleared
    uint32_t window;       // linear address of the registers
    uint32_t pciLocation;  // as lib/api/wire/pci_location.h packs it
};

// Null when the DPMI host cannot map the window (or no memory is left).
PalAdapter* MapRegisterWindow(uint32_t registerBar, uint32_t pciLocation);

// The linear address DPMI 0x0800 gives for a physical range; 0 on failure.
uint32_t DpmiMapPhysical(uint32_t physical, uint32_t size);
