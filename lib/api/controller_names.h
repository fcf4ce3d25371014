// The controllers this library knows, by PCI device ID.
#pragma once

#include <stdint.h>

// Whether the ID names a controller of the current generation (either
// series); false for an ID the library does not know.
bool QvsLib2IsCurrentGeneration(uint32_t deviceId);
