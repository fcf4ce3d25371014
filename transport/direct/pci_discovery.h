// How the UEFI and DOS programs find their controllers: the platform walks
// its PCI bus (PCI I/O instances, the PCI BIOS) and hands every function it
// finds to the library, which keeps the controllers of the families the
// discovery flags ask for and brings each up through its message unit.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "transport/direct/platform_ops.h"

// One PCI function as the platform sees it.
struct PciFunction {
    PalAdapter* window;  // register window and buffer allocator of this function
    uint16_t vendorId;
    uint16_t deviceId;
    uint16_t subsystemVendorId;
    uint16_t subsystemDeviceId;
    uint8_t revision;
    uint32_t pciLocation;  // as lib/api/wire/pci_location.h packs it
    uint32_t segment;      // 0 where the platform has no segments
};

// Platform side: calls AddPciFunction for every function, in bus order, and
// returns the first nonzero status it gets (or one of its own) at once.
QvsLib2Status PalWalkPci(uint32_t discoveryFlags);

// Library side: whether a device ID of the controller vendor's belongs to a
// family the discovery flags ask for (a platform that searches by ID skips
// the others).
bool PciDeviceWanted(uint16_t deviceId, uint32_t discoveryFlags);

// Library side: whether a function is a controller of a family the
// discovery flags ask for (the platform prepares only those for access).
bool PciFunctionWanted(uint16_t vendorId, uint16_t deviceId, uint32_t discoveryFlags);

// Library side: a function of ours is listed and probed. A probe that
// fails leaves the adapter listed, down or unreadable, in its place in the
// numbering; only a failure to list it (no memory) is returned.
QvsLib2Status AddPciFunction(const PciFunction& function, uint32_t discoveryFlags);
