// SAS IO unit control operations.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"

// parameter: a phy number (operations 6-8) or a device handle (13, 16, 17);
// operations with bit 7 set take it as a device handle, unchecked.
QvsLib2Status QvsLib2SasIoUnitControl(const uint32_t* adapterKey, uint8_t operation, uint32_t parameter,
                                      QvsLib2LastStatus* status);
