// The adapters this library knows, by PCI device ID: display name and family.
#pragma once

#include <stdint.h>

#include "lib/api/controller_names.h"
#include "lib/api/discovery.h"
#include "lib/objects.h"

struct ControllerNameRow {
    uint16_t deviceId;
    const char* name;
    AdapterFamily family;
};

// "Unknown" with family None for an ID in no row.
const ControllerNameRow& LookUpControllerName(uint32_t deviceId);

inline bool IsCurrentFamily(AdapterFamily family) {
    return family == AdapterFamily::Current || family == AdapterFamily::CurrentSecondSeries;
}

// The one previous-generation adapter also accepted with the flash family,
// and kept only when its chip is the expected one.
constexpr uint16_t kDeviceIdCheckedChip = 0x0A1F;
constexpr const char kCheckedChipName[4] = {'6', '2', '0', '2'};
