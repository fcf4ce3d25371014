// Port Facts: what the firmware says about one of its ports.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"

// Copies min(*size, 28) bytes of the port's facts; *size becomes 0 on failure.
QvsLib2Status QvsLib2GetPortFacts(const uint32_t* adapterKey, uint32_t port, void* buffer, uint32_t* size,
                                  QvsLib2LastStatus* status);
