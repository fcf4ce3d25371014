// Discovery over the firmware's PCI I/O instances: every function the
// library wants is given its register BAR, its attributes and its location,
// then handed to the library, which probes it. The instances stay open for
// the program's lifetime.
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pci_config.h"
#include "lib/api/wire/pci_location.h"
#include "platform/uefi/pci_adapter.h"
#include "transport/direct/pci_discovery.h"

namespace uefi {

namespace {

// Statuses of PalWalkPci itself: kWalkFailed for firmware failures, kAttributesFailed when a
// controller's attributes could not be enabled.
constexpr uint32_t kWalkFailed = 1;
constexpr uint32_t kAttributesFailed = 32;
// Wanted functions past this many are not handed to the library.
constexpr uint32_t kMaxAdapters = 256;

constexpr uint64_t kBaseAttributes =
    EFI_PCI_IO_ATTRIBUTE_IO | EFI_PCI_IO_ATTRIBUTE_MEMORY | EFI_PCI_IO_ATTRIBUTE_BUS_MASTER;

// The windows handed to the library; discovery runs once per library
// context, so each walk starts the table again.
PalAdapter g_adapters[kMaxAdapters];
// Reset at the start of each walk; every PciFunction handed over points at its entry, so a new
// walk reuses the entries of the last one.
uint32_t g_adapterCount = 0;

}  // namespace

// Zero and I/O-space BARs are skipped; a 64-bit memory BAR ends the search, while each 32-bit one
// overwrites chosen. For BARs {I/O, 32-bit, 0, 32-bit, 0, 0} the result is 3.
uint8_t ChooseMemoryBar(const uint32_t bars[pcicfg::kBarCount]) {
    uint8_t chosen = 0;
    for (uint8_t k = 0; k < pcicfg::kBarCount; ++k) {
        const uint32_t bar = bars[k];
        if (bar == 0 || (bar & pcicfg::kBarIoSpace) != 0) continue;
        const uint32_t type = bar & pcicfg::kBarTypeMask;
        if (type == pcicfg::kBarType64) return k;
        if (type == pcicfg::kBarType32) chosen = k;
    }
    return chosen;
}

EFI_STATUS EnableControllerAttributes(EFI_PCI_IO_PROTOCOL* io) {
    UINT64 current = 0;
    // Reading the current attributes first checks that the instance answers before anything is
    // enabled.
    EFI_STATUS status = io->Attributes(io, EfiPciIoAttributeOperationGet, 0, &current);
    if (Failed(status)) return status;
    status = io->Attributes(io, EfiPciIoAttributeOperationEnable,
                            kBaseAttributes | EFI_PCI_IO_ATTRIBUTE_DUAL_ADDRESS_CYCLE, nullptr);
    // Firmware without 64-bit bus addressing: the controller then gets
    // buffers below 4 GB.
    if (status == EFI_UNSUPPORTED) {
        status = io->Attributes(io, EfiPciIoAttributeOperationEnable, kBaseAttributes, nullptr);
    }
    if (Failed(status)) return status;
    // The final status is that of reading the attributes back.
    return io->Attributes(io, EfiPciIoAttributeOperationGet, 0, &current);
}

}  // namespace uefi

using uefi::g_firmware;

QvsLib2Status PalWalkPci(uint32_t discoveryFlags) {
    EFI_BOOT_SERVICES* bs = g_firmware.boot;
    UINTN count = 0;
    EFI_HANDLE* handles = nullptr;
    // Without a handle list there is nothing to free, so the walk returns at once.
    if (uefi::Failed(bs->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID*>(&uefi::kPciIoProtocol), nullptr, &count,
                                            &handles))) {
        return uefi::kWalkFailed;
    }
    uefi::g_adapterCount = 0;
    QvsLib2Status status = kQvsOk;
    // The walk ends at the first status other than kQvsOk, including one from AddPciFunction.
    for (UINTN h = 0; h < count && status == kQvsOk; ++h) {
        EFI_HANDLE handle = handles[h];
        EFI_PCI_IO_PROTOCOL* io = nullptr;
        if (uefi::Failed(bs->OpenProtocol(handle, const_cast<EFI_GUID*>(&uefi::kPciIoProtocol),
                                          reinterpret_cast<void**>(&io), g_firmware.image, handle,
                                          EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL))) {
            // One handle that cannot be opened ends the whole walk, not only that function.
            status = uefi::kWalkFailed;
            break;
        }
        uint8_t config[pcicfg::kHeaderSize] = {};
        if (uefi::Failed(io->Pci.Read(io, EfiPciIoWidthUint8, 0, pcicfg::kHeaderSize, config))) {
            bs->CloseProtocol(handle, const_cast<EFI_GUID*>(&uefi::kPciIoProtocol), g_firmware.image, handle);
            status = uefi::kWalkFailed;
            break;
        }
        const uint16_t vendorId = wire::Get16(config, pcicfg::kVendorId);
        const uint16_t deviceId = wire::Get16(config, pcicfg::kDeviceId);
        // Functions the library does not want are passed over before anything about them changes.
        if (!PciFunctionWanted(vendorId, deviceId, discoveryFlags)) continue;
        // A full table ends the walk with the status still kQvsOk.
        if (uefi::g_adapterCount == uefi::kMaxAdapters) break;

        uint32_t bars[pcicfg::kBarCount];
        // The BARs come from the header read before the attributes change, then are reduced to one
        // index.
        for (uint32_t k = 0; k < pcicfg::kBarCount; ++k) bars[k] = wire::Get32(config, pcicfg::Bar(k));
        if (uefi::Failed(uefi::EnableControllerAttributes(io))) {
            status = uefi::kAttributesFailed;
            break;
        }
        UINTN segment = 0, bus = 0, device = 0, function = 0;
        // A location failure closes the instance, since no adapter is made for it.
        if (uefi::Failed(io->GetLocation(io, &segment, &bus, &device, &function))) {
            bs->CloseProtocol(handle, const_cast<EFI_GUID*>(&uefi::kPciIoProtocol), g_firmware.image, handle);
            status = uefi::kWalkFailed;
            break;
        }
        // The entry is counted before the library sees it, and f.window points into the table.
        PalAdapter& adapter = uefi::g_adapters[uefi::g_adapterCount++];
        adapter.pciIo = io;
        adapter.controller = handle;
        adapter.memoryBar = uefi::ChooseMemoryBar(bars);
        adapter.segment = static_cast<uint32_t>(segment);
        // Bus, device and function are packed into one value; the segment is kept apart.
        adapter.location =
            pciloc::Encode(static_cast<uint32_t>(bus), static_cast<uint32_t>(device), static_cast<uint32_t>(function));

        PciFunction f{};
        f.window = &adapter;
        f.vendorId = vendorId;
        f.deviceId = deviceId;
        f.subsystemVendorId = wire::Get16(config, pcicfg::kSubsystemVendorId);
        f.subsystemDeviceId = wire::Get16(config, pcicfg::kSubsystemId);
        f.revision = config[pcicfg::kRevision];
        f.pciLocation = adapter.location;
        f.segment = adapter.segment;
        status = AddPciFunction(f, discoveryFlags);
    }
    // The handle array is freed; the PCI I/O instances it led to stay open in the adapters.
    bs->FreePool(handles);
    return status;
}
