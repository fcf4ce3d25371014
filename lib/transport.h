// The narrow interface through which the library reaches its one transport.
// Each build links exactly one implementation and points g_transport at it;
// tests may point it at a stand-in. How adapters are found, brought up and
// let go is the transport's too, behind its life cycle (TransportLifecycle).
#pragma once

#include <stdint.h>

#include "lib/api/adapter_state.h"
#include "lib/api/driver_record.h"
#include "lib/api/events.h"
#include "lib/api/records.h"
#include "lib/api/request.h"
#include "lib/api/status.h"

struct AdapterObject;

// What the library tells the transport about the adapter that carries a
// request: its IOC number and the handle the build's discovery gave it,
// which only the transport looks into.
struct TransportAdapter {
    uint32_t iocNumber;
    const void* handle;
};

// The adapter as its transport knows it.
TransportAdapter CarrierOf(const AdapterObject& adapter);

constexpr uint32_t kMapUnknown = 0xFFFFFFFF;
constexpr uint16_t kMapUnknownHandle = 0xFFFF;

struct QvsLib2Transport {
    // Delivers the request and fills reply, data-in and sense buffers; 0 when
    // the exchange took place, whatever the firmware's IOCStatus;
    // kQvsAdapterDown when the adapter did not answer in time or shows that
    // it cannot (FAULT, RESET).
    QvsLib2Status (*issueRequest)(const TransportAdapter& adapter, QvsLib2Request& request);
    // Maps a device handle to bus/target (bus and target kMapUnknown) or
    // bus/target to a handle (handle kMapUnknownHandle); exactly one way.
    QvsLib2Status (*mapHandle)(const TransportAdapter& adapter, uint32_t* bus, uint32_t* target, uint16_t* handle);
    // The driver's event log. A transport without a driver leaves these
    // null and the library answers 23.
    QvsLib2Status (*queryEvents)(const TransportAdapter& adapter, EventQuery* out) = nullptr;
    QvsLib2Status (*enableEvents)(const TransportAdapter& adapter, const uint32_t* types) = nullptr;
    // Copies at most capacity events, oldest first; *count says how many.
    QvsLib2Status (*readEvents)(const TransportAdapter& adapter, EventRecord* events, uint32_t capacity,
                                uint32_t* count) = nullptr;
    // Called once an issued request answered kQvsAdapterDown: what the
    // transport can tell of the adapter's state. Left null where nothing
    // shows it (the adapter then counts as not responding).
    void (*describeDown)(const TransportAdapter& adapter, AdapterState* out) = nullptr;
};

extern const QvsLib2Transport* g_transport;

// How adapters come and go. Only the transport knows how its adapters are
// reached (control nodes behind a driver, functions on the PCI bus), so it
// finds them, adding each to the context with its handle (lib/discovery.h
// has the helpers), brings one up when the library first needs all of it,
// and takes its handle back at teardown.
struct TransportLifecycle {
    // Adds every adapter the discovery flags ask for. running takes the
    // status of each adapter whose object could not be made or whose IOC
    // Facts could not be read; it is left alone otherwise.
    void (*findAdapters)(uint32_t flags, QvsLib2Status& running);
    // QvsLib2GetAdapterInfo for one selected adapter: brings its record up to
    // date and copies at most size bytes of it.
    QvsLib2Status (*completeAdapterInfo)(AdapterObject& adapter, AdapterInfo* buffer, uint32_t size);
    // Frees what the transport holds for the adapter; nothing is sent to it
    // and its handle is not used again. Null where the handle owns nothing.
    void (*release)(const TransportAdapter& adapter) = nullptr;
    // What the host's driver says of the adapter. A transport without a
    // driver leaves it null and the library answers 23.
    QvsLib2Status (*readDriverRecord)(const TransportAdapter& adapter, DriverRecord* out) = nullptr;
};

extern const TransportLifecycle* g_lifecycle;
