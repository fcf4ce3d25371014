// The library's process-wide context.
#pragma once

#include <stdint.h>

#include "lib/status.h"

struct AdapterObject;

struct QvsLib2LastStatus {
    uint32_t blockSize;
    uint32_t flags;  // bit 0: IOCStatus present, bit 1: IOCLogInfo present
    uint16_t iocStatus;
    uint32_t iocLogInfo;
};

struct LibraryContext {
    uint32_t adapterCount;
    AdapterObject* adapters;
    uint32_t discoveryFlags;
    uint32_t keySerial;
    QvsLib2LastStatus lastStatus;
};

// Null before QvsLib2Init.
extern LibraryContext* g_library;
