// What the library reads out of IOC Facts for itself.
#pragma once

#include <stdint.h>

#include "lib/api/ioc_facts.h"

// Whether the firmware's product is of the SAS integrated-RAID type.
bool IsSasIrProduct(const uint8_t* iocFacts);
