// Records the library hands to callers. Their layouts are those of a 32-bit
// build (64-bit fields at 4-byte alignment), fixed here with 4-byte packing
// and checked sizes so that every build agrees on them.
#pragma once

#include <stdint.h>

#pragma pack(push, 4)

struct AdapterInfo {
    uint32_t adapterKey;
    uint32_t reserved0;
    uint32_t adapterType;
    uint32_t portNumber;
    uint32_t pciDeviceId;
    uint32_t hardwareRevision;
    uint32_t subsystemDeviceId;
    uint32_t subsystemVendorId;
    uint32_t reservedDriverWord;
    uint32_t firmwareVersion;
    uint32_t biosVersion;
    char driverVersion[32];
    uint8_t scsiId;
    uint32_t pciLocation;  // bits 0-4 device, 5-7 function, 8-31 bus
    uint32_t reserved1;
    uint8_t pcieLinkWidth;
    uint8_t pcieLinkSpeed;
    uint32_t processorState;
    uint16_t iocTemperature;
    uint8_t temperatureUnits;
    uint8_t iocSpeed;
    uint32_t irEnabled;
    uint32_t reserved2;
    char controllerName[256];
    uint32_t noDriver;
#if !QUILLARC_DIRECT_BUILD
    char hostName[256];
#endif
};

#pragma pack(pop)

#if QUILLARC_DIRECT_BUILD
static_assert(sizeof(AdapterInfo) == 368, "AdapterInfo layout (direct builds)");
#else
static_assert(sizeof(AdapterInfo) == 624, "AdapterInfo layout");
#endif

constexpr uint32_t kIocFactsSize = 68;
