// The driver's control nodes and its adapter-information request: what the
// Linux build's discovery walks to learn which adapters exist. The node's
// path is also the handle the transport later gets back with each request.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

// What the driver says about one adapter.
struct DriverAdapterRecord {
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
    uint32_t pciSegment;
};

// The adapter families the driver serves behind a node, so that a family
// filter can leave out the nodes it has no use for.
enum class NodeServes : uint8_t { AnyFamily, PreviousGeneration, Oem, CurrentGeneration };

struct DriverNode {
    const char* path;
    NodeServes serves;
};

// In the order discovery tries them.
extern const DriverNode kDriverNodes[];
extern const uint32_t kDriverNodeCount;

struct DriverNodeOps {
    // -1 when the node cannot be opened.
    int (*openNode)(const char* path);
    // 0 when an adapter answers for this IOC number.
    QvsLib2Status (*queryAdapter)(int node, uint32_t iocNumber, DriverAdapterRecord* out);
    void (*closeNode)(int node);
};

// The build's driver; tests may point it at a stand-in.
extern const DriverNodeOps* g_driverNodes;
