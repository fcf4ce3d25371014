// The library's own exchanges: a signed descriptor built in one call.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"

// A signed descriptor for one exchange of the library's own: the frame, its
// reply buffer, and where in the frame a data element belongs (0: no data).
QvsLib2Request MakeRequest(uint32_t adapterKey, void* frame, uint32_t frameLength, void* reply,
                           uint32_t replyCapacity, uint32_t dataElementOffset = 0);

// Whether a pass-through's IOCStatus lets its data and results stand: a data
// phase that moved less or more than the frame's length still completed.
bool PassthroughIocStatusAccepted(uint16_t iocStatus);
