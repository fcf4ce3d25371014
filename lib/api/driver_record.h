// What the host's driver says of an adapter, and where it serves it: for a
// tool that names the adapter as the host does. Only the Linux program has a
// driver; the direct programs answer 23.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

struct DriverRecord {
    char node[64];       // the control node the adapter was found behind
    uint32_t iocNumber;  // the driver's number for it behind that node
    uint32_t pciSegment;
    uint32_t adapterType;
    uint32_t firmwareVersion;
    uint32_t biosVersion;  // as the driver read it, not from the flash image
    char driverVersion[32];  // not terminated when all 32 are used
    uint8_t scsiId;
};

// Asks the driver again, so a record that changed since discovery is seen.
QvsLib2Status QvsLib2GetDriverRecord(const uint32_t* adapterKey, DriverRecord* out);
