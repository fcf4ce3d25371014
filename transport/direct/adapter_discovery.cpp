// Discovery in the UEFI and DOS programs: the controllers the platform finds
// on the PCI bus, each reset and asked for its IOC Facts at once, its queues
// built and its devices scanned only when its information is first asked for.
// Each adapter's transport handle is its MuAdapter, made here.
#include "lib/adapter_state.h"
#include "lib/api/wire/bytes.h"
#include "lib/context.h"
#include "lib/controller_names.h"
#include "lib/discovery.h"
#include "lib/scan.h"
#include "lib/transport.h"
#include "platform/common/profile_traits.h"
#include "platform/pal.h"
#include "transport/direct/message_unit.h"
#include "transport/direct/pci_discovery.h"

namespace {

constexpr uint32_t kAdapterTypeCurrent = 6;
constexpr uint32_t kAdapterTypePrevious = 4;
constexpr uint32_t kFactsFirmwareVersion = 32;

// Only the vendor's own families; there is no OEM family and no chip check
// without a driver.
bool FamilyWanted(const ControllerNameRow& row, uint32_t flags) {
    switch (row.family) {
        case AdapterFamily::Current:
        case AdapterFamily::CurrentSecondSeries: return flags & kDiscoverCurrentFamily;
        case AdapterFamily::Previous: return flags & kDiscoverPreviousFamily;
        case AdapterFamily::Flash: return flags & kDiscoverFlashFamily;
        case AdapterFamily::Oem:
        case AdapterFamily::None: return false;
    }
    return false;
}

// The handle is opaque to the library, not read-only to its owner.
MuAdapter& TransportOf(const void* handle) { return *static_cast<MuAdapter*>(const_cast<void*>(handle)); }
MuAdapter& TransportOf(const AdapterObject& a) { return TransportOf(a.transportHandle); }

void FillFromPci(AdapterObject& a, const PciFunction& f) {
    a.pciVendorId = f.vendorId;
    a.pciDeviceId = f.deviceId;
    a.subsystemVendorId = f.subsystemVendorId;
    a.subsystemDeviceId = f.subsystemDeviceId;
    a.pciLocation = f.pciLocation;
    AdapterInfo& info = a.info;
    info.pciDeviceId = f.deviceId;
    info.hardwareRevision = f.revision;
    info.subsystemDeviceId = f.subsystemDeviceId;
    info.subsystemVendorId = f.subsystemVendorId;
    info.pciLocation = f.pciLocation;
    info.reserved1 = profile::kTraits.pciSegments ? f.segment : 0;
}

// The record's fields that need no request.
void FillRecord(AdapterObject& a) {
    AdapterInfo& info = a.info;
    info.adapterKey = a.id.key;
    info.adapterType = a.currentGeneration ? kAdapterTypeCurrent : kAdapterTypePrevious;
    info.portNumber = 0;
    info.reservedDriverWord = 0;
    info.firmwareVersion = wire::Get32(a.iocFacts, kFactsFirmwareVersion);
    PalMemSet(info.driverVersion, 0, sizeof info.driverVersion);
    info.scsiId = 0;
    info.noDriver = 0;
}

// A controller found in FAULT or RESET (UEFI leaves it so; in DOS it
// faulted again after its reset) is listed as it is, without queues,
// devices or RAID, and known to be down.
bool LeftDown(AdapterObject& a) {
    if (!MuIsDown(MuReadState(TransportOf(a)))) return false;
    NoteAdapterDown(a);
    return true;
}

}  // namespace

bool PciDeviceWanted(uint16_t deviceId, uint32_t flags) { return FamilyWanted(LookUpControllerName(deviceId), flags); }

bool PciFunctionWanted(uint16_t vendorId, uint16_t deviceId, uint32_t flags) {
    return vendorId == kVendorIdOrvanta && PciDeviceWanted(deviceId, flags);
}

QvsLib2Status AddPciFunction(const PciFunction& f, uint32_t flags) {
    if (!PciFunctionWanted(f.vendorId, f.deviceId, flags)) return kQvsOk;
    const ControllerNameRow& name = LookUpControllerName(f.deviceId);
    auto* mu = static_cast<MuAdapter*>(PalMalloc(sizeof(MuAdapter)));
    if (mu == nullptr) return kQvsNoMemory;
    AdapterObject* a = NewAdapter(mu, g_library->adapterCount);
    if (a == nullptr) {
        PalFree(mu);
        return kQvsNoMemory;
    }
    mu->window = f.window;
    FillFromPci(*a, f);
    SetGeneration(*a, name);
    mu->currentGeneration = a->currentGeneration != 0;
    const QvsLib2Status probed = MuProbe(*mu);
    PalMemCpy(a->iocFacts, mu->iocFacts, sizeof a->iocFacts);
    // Without its Facts nothing the controller is can be known, and its
    // queues cannot be sized; it keeps its number all the same, so the
    // controllers after it are found and keep theirs.
    if (probed != kQvsOk) a->unreadable = 1;
    return kQvsOk;
}

namespace {

void FindAdapters(uint32_t flags, QvsLib2Status& running) { running = PalWalkPci(flags); }

// Whatever goes wrong here, the adapter stays one the caller can list: a
// failure marks it down or unreadable, and its record still goes out.
QvsLib2Status CompleteAdapterInfo(AdapterObject& a, AdapterInfo* buffer, uint32_t size) {
    const bool down = LeftDown(a);
    if (!down && a.informationComplete) {
        CopyRecordOut(&a.info, sizeof a.info, buffer, &size);
        return kQvsOk;
    }
    // Queues are started once, and only on Facts that were read.
    bool started = false;
    if (!down && !a.unreadable) {
        started = MuInitialize(TransportOf(a), g_library->discoveryFlags) == kQvsOk;
        // It may have faulted on the way; otherwise what it is stays unknown.
        if (!started && !LeftDown(a)) a.unreadable = 1;
    }
    a.informationComplete = 1;
    FillRecord(a);
    if (started) {
        ReadBiosVersion(a);
        ReadIoUnitPage7(a);
        DetermineIrEnabled(a);
        a.info.irEnabled = a.irEnabled;
    }
    CopyRecordOut(&a.info, sizeof a.info, buffer, &size);
    if (!started) return kQvsOk;
    const QvsLib2Status scanned = ScanAdapter(a);
    // Asked again later in the run, the adapter must not pass for one with
    // the devices and volumes the failed scan left out.
    if (scanned != kQvsOk) a.unreadable = 1;
    return scanned;
}

// The buffers the controller knows go first, then the record itself.
void Release(const TransportAdapter& adapter) {
    if (adapter.handle == nullptr) return;
    MuRelease(TransportOf(adapter.handle));
    PalFree(const_cast<void*>(adapter.handle));
}

const TransportLifecycle kPciLifecycle{FindAdapters, CompleteAdapterInfo, Release};

}  // namespace

const TransportLifecycle* g_lifecycle = &kPciLifecycle;
