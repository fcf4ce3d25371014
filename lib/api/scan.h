// The adapter scan, repeated after a change of configuration.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

// Releases the adapter's objects and scans it again.
QvsLib2Status QvsLib2RescanAdapter(const uint32_t* adapterKey);
