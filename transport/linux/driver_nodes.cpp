// The control nodes of the SAS driver and the adapter-information request
// discovery sends through them.
#include "transport/linux/driver_nodes.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/pal.h"
#include "transport/linux/ioctl_records.h"

// Discovery tries these nodes in this order, and each path becomes the handle of every adapter
// found behind it; the second field tells the family filter which nodes to skip.
const DriverNode kDriverNodes[] = {
    {"/dev/qvs2ctl_wd", NodeServes::AnyFamily},
    {"/dev/qvs2ctl", NodeServes::PreviousGeneration},
    {"/dev/kovrictl", NodeServes::Oem},
    {"/dev/qvs3ctl", NodeServes::CurrentGeneration},
};
// Derived from the array's size, so adding a row needs no other change.
const uint32_t kDriverNodeCount = sizeof kDriverNodes / sizeof kDriverNodes[0];

namespace {

int OpenNode(const char* path) { return open(path, O_RDWR); }

void CloseNode(int node) {
    // The guard makes closing the -1 from a failed open harmless.
    if (node >= 0) close(node);
}

// A nonzero ioctl result means no adapter answered for this IOC number, and out is left untouched.
// The fields are copied one by one because the driver's record has reserved bytes that
// DriverAdapterRecord leaves out.
QvsLib2Status QueryAdapter(int node, uint32_t iocNumber, DriverAdapterRecord* out) {
    ctl::AdapterInfoRecord record{};
    record.header.iocNumber = iocNumber;
    record.header.maxDataSize = sizeof record;
    if (ioctl(node, ctl::kAdapterInfoRequest, &record) != 0) return kQvsIoctlFailed;
    out->adapterType = record.adapterType;
    out->portNumber = record.portNumber;
    out->pciDeviceId = record.pciDeviceId;
    out->hardwareRevision = record.hardwareRevision;
    out->subsystemDeviceId = record.subsystemDeviceId;
    out->subsystemVendorId = record.subsystemVendorId;
    out->reservedWord = record.reserved;
    out->firmwareVersion = record.firmwareVersion;
    out->biosVersion = record.biosVersion;
    PalMemCpy(out->driverVersion, record.driverVersion, sizeof out->driverVersion);
    out->scsiId = record.scsiId;
    out->pciLocation = record.pciLocation;
    out->pciSegment = record.pciSegment;
    return kQvsOk;
}

// The initializer order must follow DriverNodeOps: open, query, close.
const DriverNodeOps kControlNodeOps = {OpenNode, QueryAdapter, CloseNode};

}  // namespace

const DriverNodeOps* g_driverNodes = &kControlNodeOps;
