// The driver's event log.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

#pragma pack(push, 4)

constexpr uint32_t kEventDataSize = 48;

// One event from the driver's log, oldest first.
struct EventRecord {
    uint32_t event;
    uint32_t context;  // the driver's sequence number, rising by one per event
    uint8_t data[kEventDataSize];  // the first bytes of the event's data
};

constexpr uint32_t kEventTypeWords = 4;

struct EventQuery {
    uint32_t logCapacity;  // events the driver keeps
    uint32_t entriesHeld;
    uint32_t types[kEventTypeWords];  // bit n of word n/32: event n is logged
};

#pragma pack(pop)

static_assert(sizeof(EventRecord) == 56, "event record");
static_assert(sizeof(EventQuery) == 24, "event query record");

// The oldest event not yet delivered by this context; 33 when none is queued.
QvsLib2Status QvsLib2GetEvent(const uint32_t* adapterKey, EventRecord* record);
QvsLib2Status QvsLib2QueryEvents(const uint32_t* adapterKey, EventQuery* query);
QvsLib2Status QvsLib2EnableEvents(const uint32_t* adapterKey, const uint32_t types[kEventTypeWords]);
