// Discovery in the DOS program: the PCI BIOS is asked for our controllers
// one device ID at a time, in the order of a fixed table, so that order (not
// the bus) numbers the adapters. Each controller's register window is
// mapped before the library probes it through its message unit.
#include "lib/api/discovery.h"
#include "lib/api/wire/pci_config.h"
#include "lib/api/wire/pci_location.h"
#include "platform/dos/machine.h"
#include "platform/dos/pci_bios.h"
#include "platform/dos/register_window.h"
#include "platform/pal.h"
#include "transport/direct/pci_discovery.h"

namespace {

// Previous generation first, then the current one (both series).
const uint16_t kSearchOrder[] = {
    0x0A10, 0x0A11, 0x0A12, 0x0A13, 0x0A14, 0x0A15, 0x0A16, 0x0A17, 0x0A18, 0x0A19,
    0x0A1A, 0x0A1B, 0x0A1F, 0x0C20, 0x0C21, 0x0C22, 0x0C23, 0x0C24, 0x0C25, 0x0C26,
    0x0C27, 0x0C40, 0x0C41, 0x0C42, 0x0C43, 0x0C44, 0x0C45, 0x0C46, 0x0C47, 0x0C48,
};

// The controller's registers are behind its second BAR.
constexpr uint16_t kRegisterBar = pcicfg::Bar(1);
constexpr uint16_t kRegisterBarHigh = pcicfg::Bar(2);

// The PCI BIOS names a function by bus and one byte: device << 3 | function.
uint32_t PciLocation(uint8_t bus, uint8_t devFn) { return pciloc::Encode(bus, devFn >> 3, devFn & 7u); }

enum class Bar { Read, ReadFailed, OutOfReach };

// The register BAR with its flag bits cleared. A window of 32-bit linear
// addresses cannot reach registers above 4 GB (a 64-bit BAR with a nonzero
// upper half): such a controller is passed over.
Bar ReadRegisterBar(uint8_t bus, uint8_t devFn, uint32_t* bar) {
    uint32_t high = 0;
    uint32_t low = 0;
    if (pcibios::ReadConfig32(bus, devFn, kRegisterBarHigh, &high) != pcibios::kSuccessful) return Bar::ReadFailed;
    if (pcibios::ReadConfig32(bus, devFn, kRegisterBar, &low) != pcibios::kSuccessful) return Bar::ReadFailed;
    if ((low & pcicfg::kBarTypeMask) == pcicfg::kBarType64 && high != 0) return Bar::OutOfReach;
    *bar = low & ~pcicfg::kBarFlagBits;
    return Bar::Read;
}

}  // namespace

QvsLib2Status PalWalkPci(uint32_t discoveryFlags) {
    if (pcibios::FindPciBios(nullptr) != pcibios::kSuccessful) return kQvsFailed;
    QvsLib2Status remembered = kQvsOk;
    for (uint16_t deviceId : kSearchOrder) {
        if (!PciDeviceWanted(deviceId, discoveryFlags)) continue;
        for (uint16_t n = 0;; ++n) {
            uint8_t bus = 0;
            uint8_t devFn = 0;
            if (pcibios::FindDevice(kVendorIdOrvanta, deviceId, n, &bus, &devFn) != pcibios::kSuccessful) break;
            PciFunction f{};
            f.vendorId = kVendorIdOrvanta;
            f.deviceId = deviceId;
            f.pciLocation = PciLocation(bus, devFn);
            pcibios::ReadConfig16(bus, devFn, pcicfg::kSubsystemId, &f.subsystemDeviceId);
            pcibios::ReadConfig16(bus, devFn, pcicfg::kSubsystemVendorId, &f.subsystemVendorId);
            pcibios::ReadConfig8(bus, devFn, pcicfg::kRevision, &f.revision);
            uint32_t bar = 0;
            const Bar read = ReadRegisterBar(bus, devFn, &bar);
            if (read == Bar::ReadFailed) break;
            if (read == Bar::OutOfReach) {
                PalDebugPrintf(1, "QUILLARC: registers of %02x:%02x lie above 4 GB; controller skipped\n", bus, devFn);
                continue;
            }
            // Without its registers a controller cannot even be reset.
            f.window = MapRegisterWindow(bar, f.pciLocation);
            if (f.window == nullptr) {
                PalDebugPrintf(1, "QUILLARC: register window of %02x:%02x not mapped; controller skipped\n", bus,
                               devFn);
                continue;
            }
            const QvsLib2Status status = AddPciFunction(f, discoveryFlags);
            if (status != kQvsOk) {
                remembered = status;
                break;
            }
        }
    }
    return remembered;
}
