// The driver's event log, read through the transport. The driver keeps the
// log for every process alike; each library context remembers how far it has
// delivered so that every event reaches the caller once.
#include "lib/api/events.h"
#include "lib/context.h"
#include "lib/exchange_count.h"
#include "lib/objects.h"
#include "lib/transport.h"
#include "platform/pal.h"

namespace {

// A driver that claims more than this is not believed.
constexpr uint32_t kMostEventsRead = 1024;

struct EventBookmark {
    uint32_t lastContext;
    uint32_t anyDelivered;
};

// Bookmarks live here rather than on the heap so that releasing a context
// needs no help from this file: an adapter points at its bookmark through
// its event field, and a slot no live adapter points at is free again.
constexpr uint32_t kBookmarkSlots = 32;
EventBookmark g_bookmarks[kBookmarkSlots];

bool SlotInUse(const EventBookmark* slot) {
    for (const AdapterObject* a = g_library->adapters; a != nullptr; a = a->next) {
        if (a->eventFirst == slot) return true;
    }
    return false;
}

EventBookmark* BookmarkOf(AdapterObject& adapter) {
    if (adapter.eventFirst != nullptr) return static_cast<EventBookmark*>(adapter.eventFirst);
    for (EventBookmark& slot : g_bookmarks) {
        if (SlotInUse(&slot)) continue;
        slot = EventBookmark{};
        adapter.eventFirst = &slot;
        return &slot;
    }
    return nullptr;
}

// Contexts rise by one per event and may wrap.
bool Newer(uint32_t context, const EventBookmark& mark) {
    return !mark.anyDelivered || static_cast<int32_t>(context - mark.lastContext) > 0;
}

QvsLib2Status EventAdapter(const uint32_t* adapterKey, AdapterObject** adapter, TransportAdapter* target) {
    const QvsLib2Status found = FindAdapter(adapterKey, adapter);
    if (found != kQvsOk) return found;
    if (g_transport->queryEvents == nullptr || g_transport->enableEvents == nullptr ||
        g_transport->readEvents == nullptr) {
        return kQvsNotOffered;
    }
    *target = CarrierOf(**adapter);
    return kQvsOk;
}

}  // namespace

QvsLib2Status QvsLib2QueryEvents(const uint32_t* adapterKey, EventQuery* query) {
    AdapterObject* adapter = nullptr;
    TransportAdapter target{};
    const QvsLib2Status status = EventAdapter(adapterKey, &adapter, &target);
    if (status != kQvsOk) return status;
    if (query == nullptr) return kQvsInvalidArgument;
    CountExchange();
    return g_transport->queryEvents(target, query);
}

QvsLib2Status QvsLib2EnableEvents(const uint32_t* adapterKey, const uint32_t types[kEventTypeWords]) {
    AdapterObject* adapter = nullptr;
    TransportAdapter target{};
    const QvsLib2Status status = EventAdapter(adapterKey, &adapter, &target);
    if (status != kQvsOk) return status;
    if (types == nullptr) return kQvsInvalidArgument;
    CountExchange();
    return g_transport->enableEvents(target, types);
}

QvsLib2Status QvsLib2GetEvent(const uint32_t* adapterKey, EventRecord* record) {
    AdapterObject* adapter = nullptr;
    TransportAdapter target{};
    QvsLib2Status status = EventAdapter(adapterKey, &adapter, &target);
    if (status != kQvsOk) return status;
    if (record == nullptr) return kQvsInvalidArgument;
    EventBookmark* mark = BookmarkOf(*adapter);
    if (mark == nullptr) return kQvsNoMemory;

    EventQuery query{};
    CountExchange();
    status = g_transport->queryEvents(target, &query);
    if (status != kQvsOk) return status;
    uint32_t capacity = query.entriesHeld;
    if (capacity > query.logCapacity) capacity = query.logCapacity;
    if (capacity > kMostEventsRead) capacity = kMostEventsRead;
    if (capacity == 0) return kQvsNoEvent;

    auto* events = static_cast<EventRecord*>(PalMalloc(capacity * sizeof(EventRecord)));
    if (events == nullptr) return kQvsNoMemory;
    uint32_t count = 0;
    CountExchange();
    status = g_transport->readEvents(target, events, capacity, &count);
    if (status == kQvsOk) {
        status = kQvsNoEvent;
        for (uint32_t i = 0; i < count && i < capacity; ++i) {
            if (!Newer(events[i].context, *mark)) continue;
            *record = events[i];
            mark->lastContext = events[i].context;
            mark->anyDelivered = 1;
            status = kQvsOk;
            break;
        }
    }
    PalFree(events);
    return status;
}
