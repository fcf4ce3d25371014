// The library's process-wide context.
#pragma once

#include <stdint.h>

#include "lib/api/context.h"
#include "lib/api/request.h"
#include "lib/api/status.h"

struct AdapterObject;

struct LibraryContext {
    uint32_t adapterCount;
    AdapterObject* adapters;  // discovery order
    uint32_t discoveryFlags;
    uint32_t keySerial;  // next object serial, shared by every class
    QvsLib2LastStatus lastStatus;
    // The last request went to the controller and no whole reply came back.
    uint32_t lastUnanswered;
    bool writeProtect;  // refuse every request that is not known to only read
};

// Null before QvsLib2Init.
extern LibraryContext* g_library;

// Discovery flags.
constexpr uint32_t kDiscoverFamilyFilter = 0x80000000;
constexpr uint32_t kDiscoverFlashFamily = 0x20000000;
constexpr uint32_t kDiscoverOemFamily = 0x10000000;
constexpr uint32_t kDiscoverCurrentFamily = 0x04000000;
constexpr uint32_t kDiscoverPreviousFamily = 0x02000000;
constexpr uint32_t kDiscoverSkipDeviceScan = 0x00000001;
constexpr uint32_t kDiscoverSkipRaidScan = 0x00000004;
