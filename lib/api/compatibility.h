// The firmware's compatibility check of drives and volumes (RAID action 0x23).
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

struct CompatibilityRequest {
    const uint32_t* firstKey;   // device, physical disk or volume
    const uint32_t* secondKey;  // ignored when singleObject is set
    uint32_t singleObject;
};

struct CompatibilityResult {
    uint8_t state;  // kCompatNotCompatible
    uint32_t genericAttributes;
    uint32_t protectionAttributes;
};

constexpr uint8_t kCompatNotCompatible = 1;
// Generic attributes.
constexpr uint32_t kCompatProtocolMask = 0x03;
constexpr uint32_t kCompatProtocolSas = 0x01;
constexpr uint32_t kCompatProtocolSata = 0x02;
constexpr uint32_t kCompatMediumMask = 0x0C;
constexpr uint32_t kCompatMediumRotating = 0x04;
constexpr uint32_t kCompatMediumSolidState = 0x08;
constexpr uint32_t kCompat4kSectors = 0x10;
// Protection attributes.
constexpr uint32_t kCompatPiCapable = 0x01;
constexpr uint32_t kCompatPiEnabled = 0x02;

QvsLib2Status QvsLib2CheckCompatibility(const uint32_t* adapterKey, const CompatibilityRequest* request,
                                        CompatibilityResult* result);
