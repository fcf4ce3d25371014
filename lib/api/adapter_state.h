// Whether an adapter still answers, as far as this run has seen it.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

enum : uint32_t {
    kAdapterAnswering = 0,
    // A request went unanswered and nothing tells why (the driver shows no
    // controller state): it may be in FAULT, resetting, or hung.
    kAdapterNotResponding = 1,
    // The message unit reports FAULT; faultCode holds the firmware's code.
    kAdapterFault = 2,
    // The message unit reports RESET: held in reset, it takes no request.
    kAdapterInReset = 3,
};

struct AdapterState {
    uint32_t state;
    uint32_t faultCode;  // only for kAdapterFault
};

// By key when adapterKey is not null, else by index in discovery order
// (statuses as QvsLib2GetAdapterInfo). Asks the controller nothing.
QvsLib2Status QvsLib2GetAdapterState(uint32_t index, const uint32_t* adapterKey, AdapterState* out);
