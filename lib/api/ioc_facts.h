// IOC Facts: what the firmware says about itself.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"
#include "lib/api/wire/ioc_facts.h"

// Copies min(*size, kIocFactsSize) bytes of the reply; *size becomes 0 on failure.
QvsLib2Status QvsLib2GetIocFacts(const uint32_t* adapterKey, void* buffer, uint32_t* size,
                                 QvsLib2LastStatus* status);
