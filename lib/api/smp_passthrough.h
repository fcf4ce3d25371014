// SMP frames to expanders.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"

#pragma pack(push, 4)

// One SMP frame to an expander. The request and response buffers hold SMP
// frames without their CRC, which the controller adds and checks itself.
struct SmpPassthrough {
    uint32_t recordSize;  // must be sizeof(SmpPassthrough), else 21
    uint64_t sasAddress;  // the expander's
    uint32_t requestLength;
    uint32_t responseCapacity;
    uint32_t responseLength;  // out: response bytes the controller reported
    uint32_t sasStatus;       // out
    uint32_t timeoutSeconds;  // 0: the transport's default
    QvsLib2LastStatus status; // out, whatever the outcome
    void* request;
    void* response;
};

#pragma pack(pop)

#if __SIZEOF_POINTER__ == 4
static_assert(sizeof(SmpPassthrough) == 56, "SMP passthrough record");
#else
static_assert(sizeof(SmpPassthrough) == 64, "SMP passthrough record");
#endif

QvsLib2Status QvsLib2SmpPassthrough(const uint32_t* adapterKey, SmpPassthrough* record);
