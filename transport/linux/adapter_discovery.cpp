// Discovery in the Linux build: the driver's control nodes, and behind each
// the IOC numbers 0 to 254, with the driver's record of every adapter. Each
// adapter's transport handle is the path of the node it was found behind.
#include "lib/context.h"
#include "lib/controller_names.h"
#include "lib/discovery.h"
#include "lib/objects.h"
#include "lib/transport.h"
#include "platform/pal.h"
#include "transport/linux/driver_nodes.h"

namespace {

constexpr uint32_t kMaxIocNumber = 254;

// With the family filter on, a node is tried only when the flags accept one
// of the families the driver serves behind it.
uint32_t AcceptingFlags(NodeServes serves) {
    switch (serves) {
        case NodeServes::AnyFamily: return 0;
        case NodeServes::PreviousGeneration: return kDiscoverPreviousFamily | kDiscoverFlashFamily;
        case NodeServes::Oem: return kDiscoverOemFamily;
        case NodeServes::CurrentGeneration: return kDiscoverCurrentFamily;
    }
    return 0;
}

bool NodeWanted(const DriverNode& node, uint32_t flags) {
    const uint32_t accepting = AcceptingFlags(node.serves);
    if (!(flags & kDiscoverFamilyFilter) || accepting == 0) return true;
    return (flags & accepting) != 0;
}

// The driver's view of the adapter, copied into the object and its record.
void FillFromDriver(AdapterObject& a, const DriverAdapterRecord& d, const ControllerNameRow& name, bool withFirmware) {
    AdapterInfo& info = a.info;
    PalSprintf(info.hostName, sizeof info.hostName, "SAS Host %d", static_cast<int>(a.id.iocNumber));
    PalStrCpy(info.controllerName, sizeof info.controllerName, name.name);
    info.adapterKey = a.id.key;
    info.subsystemVendorId = d.subsystemVendorId;
    info.subsystemDeviceId = d.subsystemDeviceId;
    info.adapterType = d.adapterType;
    info.portNumber = d.portNumber;
    info.pciDeviceId = d.pciDeviceId;
    info.hardwareRevision = d.hardwareRevision;
    info.scsiId = d.scsiId;
    info.reservedDriverWord = d.reservedWord;
    info.pciLocation = d.pciLocation;
    if (withFirmware) info.firmwareVersion = d.firmwareVersion;
    PalMemCpy(info.driverVersion, d.driverVersion, sizeof info.driverVersion);
    info.driverVersion[sizeof info.driverVersion - 1] = '\0';
    a.pciLocation = d.pciLocation;
    a.pciDeviceId = static_cast<uint16_t>(d.pciDeviceId);
    a.subsystemDeviceId = static_cast<uint16_t>(d.subsystemDeviceId);
    a.subsystemVendorId = static_cast<uint16_t>(d.subsystemVendorId);
    a.pciVendorId = (g_library->discoveryFlags & kDiscoverOemFamily) ? kVendorIdOem : kVendorIdOrvanta;
    a.flashAccelerator = name.family == AdapterFamily::Flash;
}

// The status of the IOC Facts request for this IOC number.
QvsLib2Status AddAdapter(const DriverNode& node, uint32_t ioc, const DriverAdapterRecord& record) {
    const ControllerNameRow& name = LookUpControllerName(record.pciDeviceId);
    AdapterObject* a = NewAdapter(node.path, ioc);
    if (a == nullptr) return kQvsNoMemory;
    FillFromDriver(*a, record, name, true);
    SetGeneration(*a, name);
    return CompleteFromFacts(*a);
}

void WalkNode(const DriverNode& node, uint32_t flags, QvsLib2Status& running) {
    const int fd = g_driverNodes->openNode(node.path);
    if (fd < 0) return;
    for (uint32_t ioc = 0; ioc <= kMaxIocNumber; ++ioc) {
        DriverAdapterRecord record{};
        if (g_driverNodes->queryAdapter(fd, ioc, &record) != kQvsOk) continue;
        if ((flags & kDiscoverFamilyFilter) && !FamilyAccepted(LookUpControllerName(record.pciDeviceId), flags)) {
            continue;
        }
        const QvsLib2Status status = AddAdapter(node, ioc, record);
        if (status != kQvsOk) running = status;
    }
    g_driverNodes->closeNode(fd);
}

const char* NodeOf(const void* handle) { return static_cast<const char*>(handle); }

// The driver's record of the adapter as it is now.
QvsLib2Status QueryAgain(const char* node, uint32_t ioc, DriverAdapterRecord* record) {
    const int fd = g_driverNodes->openNode(node);
    if (fd < 0) return kQvsNodeOpenFailed;
    const QvsLib2Status status = g_driverNodes->queryAdapter(fd, ioc, record);
    g_driverNodes->closeNode(fd);
    return status;
}

// Refreshes an adapter whose IOC Facts were not read at discovery.
void RequeryAdapter(AdapterObject& a) {
    a.info.adapterKey = a.id.key;
    DriverAdapterRecord record{};
    if (QueryAgain(NodeOf(a.transportHandle), a.id.iocNumber, &record) != kQvsOk) return;
    const ControllerNameRow& name = LookUpControllerName(record.pciDeviceId);
    FillFromDriver(a, record, name, false);
    if (ReadFacts(a) == kQvsOk) DetermineIrEnabled(a);
    a.info.irEnabled = a.irEnabled;
    a.informationComplete = 1;
}

void FindAdapters(uint32_t flags, QvsLib2Status& running) {
    for (uint32_t i = 0; i < kDriverNodeCount; ++i) {
        if (NodeWanted(kDriverNodes[i], flags)) WalkNode(kDriverNodes[i], flags, running);
    }
    if (flags & kDiscoverFlashFamily) DropUnexpectedChips();
}

QvsLib2Status CompleteAdapterInfo(AdapterObject& a, AdapterInfo* buffer, uint32_t /*size*/) {
    if (!a.informationComplete) {
        RequeryAdapter(a);
        ReadIoUnitPage7(a);
    }
    ReadBiosVersion(a);
    if (buffer != nullptr) *buffer = a.info;
    return kQvsOk;
}

QvsLib2Status ReadDriverRecord(const TransportAdapter& adapter, DriverRecord* out) {
    DriverAdapterRecord record{};
    const QvsLib2Status status = QueryAgain(NodeOf(adapter.handle), adapter.iocNumber, &record);
    if (status != kQvsOk) return status;
    *out = DriverRecord{};
    PalStrCpy(out->node, sizeof out->node, NodeOf(adapter.handle));
    out->iocNumber = adapter.iocNumber;
    out->pciSegment = record.pciSegment;
    out->adapterType = record.adapterType;
    out->firmwareVersion = record.firmwareVersion;
    out->biosVersion = record.biosVersion;
    PalMemCpy(out->driverVersion, record.driverVersion, sizeof out->driverVersion);
    out->scsiId = record.scsiId;
    return kQvsOk;
}

// The node's path is a constant of the driver's table: nothing to give back.
const TransportLifecycle kDriverNodeLifecycle{FindAdapters, CompleteAdapterInfo, nullptr, ReadDriverRecord};

}  // namespace

const TransportLifecycle* g_lifecycle = &kDriverNodeLifecycle;
