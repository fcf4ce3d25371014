// Write protection for runs that must not change a controller (dry runs).
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

// While on, every request that could change a controller is refused with
// kQvsWriteProtected before it reaches the transport; reads go through.
QvsLib2Status QvsLib2SetWriteProtect(uint32_t on);
