// The narrow interface through which the library reaches its one transport.
// Each build links exactly one implementation and points g_transport at it;
// tests may point it at a stand-in.
#pragma once

#include <stdint.h>

#include "lib/request.h"
#include "lib/services.h"
#include "lib/status.h"

// What the library tells the transport about the adapter that carries a
// request.
struct TransportAdapter {
    uint32_t iocNumber;
    const char* node;  // control node through which the adapter was found
};

// What the driver says about one adapter at discovery.
struct TransportAdapterRecord {
    uint32_t adapterType;
    uint32_t portNumber;
    uint32_t pciDeviceId;
    uint32_t hardwareRevision;
    uint32_t subsystemDeviceId;
    uint32_t subsystemVendorId;
    uint32_t reservedWord;
    uint32_t firmwareVersion;
    uint32_t biosVersion;
    char driverVersion[32];
    uint8_t scsiId;
    uint32_t pciLocation;
};

constexpr uint32_t kMapUnknown = 0xFFFFFFFF;
constexpr uint16_t kMapUnknownHandle = 0xFFFF;

struct QvsLib2Transport {
    // Delivers the request and fills reply, data-in and sense buffers; 0 when
    // the exchange took place, whatever the firmware's IOCStatus.
    QvsLib2Status (*issueRequest)(const TransportAdapter& adapter, QvsLib2Request& request);
    // Discovery: open a control node (-1 when it cannot be opened), ask it
    // about one IOC number (0 when an adapter answers), close it.
    int (*openNode)(const char* path);
    QvsLib2Status (*queryAdapter)(int node, uint32_t iocNumber, TransportAdapterRecord* out);
    void (*closeNode)(int node);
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
};

extern const QvsLib2Transport* g_transport;
