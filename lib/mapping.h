// Device handle to host bus and target, through the transport.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "lib/objects.h"

constexpr uint32_t kMapUnknown32 = 0xFFFFFFFF;

QvsLib2Status MapHandleToBusTarget(AdapterObject& adapter, uint16_t handle, uint32_t* bus, uint32_t* target);
