// The PCI I/O instances: configuration space, the register BAR answered by
// the controller's message unit, attributes, location, and buffers the
// controller reaches at device addresses of the firmware's choosing.
#include "emu/uefi/stand_in_internal.h"

namespace emu::uefi {

namespace {

using Function = StandInFirmware::PciFunction;

// Each PCI I/O callback takes the protocol pointer it receives to be the address of its
// PciFunction and works on that function's state. Register reads and writes reach the function's
// message unit only through the register BAR, at 32-bit width, and only while memory decoding is
// enabled in the attributes that Attributes keeps per function. Configuration reads copy the
// stored configuration bytes, while buffers and mappings go to the owning firmware. The firmware's
// quirks shape the supported attributes, how much Map maps, and which callbacks InstallPciIo fills
// in.
Function& Of(EFI_PCI_IO_PROTOCOL* io) { return *reinterpret_cast<Function*>(io); }

// Enable and Set keep only these bits, so any other bit a caller passes is dropped.
constexpr uint64_t kKnownAttributes = EFI_PCI_IO_ATTRIBUTE_IO | EFI_PCI_IO_ATTRIBUTE_MEMORY |
                                      EFI_PCI_IO_ATTRIBUTE_BUS_MASTER | EFI_PCI_IO_ATTRIBUTE_DUAL_ADDRESS_CYCLE;

EFI_STATUS EFIAPI MemRead(EFI_PCI_IO_PROTOCOL* io, EFI_PCI_IO_PROTOCOL_WIDTH width, UINT8 bar, UINT64 offset,
                          UINTN count, VOID* buffer) {
    Function& f = Of(io);
    // A function without a unit, another BAR or another width answers EFI_UNSUPPORTED before the
    // memory-enable check is made.
    if (!f.unit || bar != f.firmware->quirks.registerBar || width != EfiPciIoWidthUint32) return EFI_UNSUPPORTED;
    // Callers must first enable EFI_PCI_IO_ATTRIBUTE_MEMORY through Attributes, or every register
    // access fails here.
    if ((f.attributes & EFI_PCI_IO_ATTRIBUTE_MEMORY) == 0) return EFI_DEVICE_ERROR;
    auto* out = static_cast<UINT32*>(buffer);
    // The offset does not advance: count 3 at offset 0x10 reads the register at 0x10 three times.
    for (UINTN i = 0; i < count; ++i) out[i] = f.unit->Read(static_cast<uint32_t>(offset));
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MemWrite(EFI_PCI_IO_PROTOCOL* io, EFI_PCI_IO_PROTOCOL_WIDTH width, UINT8 bar, UINT64 offset,
                           UINTN count, VOID* buffer) {
    Function& f = Of(io);
    if (!f.unit || bar != f.firmware->quirks.registerBar || width != EfiPciIoWidthUint32) return EFI_UNSUPPORTED;
    if ((f.attributes & EFI_PCI_IO_ATTRIBUTE_MEMORY) == 0) return EFI_DEVICE_ERROR;
    const auto* in = static_cast<const UINT32*>(buffer);
    // Likewise each value is written, in order, to the same register offset.
    for (UINTN i = 0; i < count; ++i) f.unit->Write(static_cast<uint32_t>(offset), in[i]);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ConfigRead(EFI_PCI_IO_PROTOCOL* io, EFI_PCI_IO_PROTOCOL_WIDTH width, UINT32 offset, UINTN count,
                             VOID* buffer) {
    // Only byte-wide reads are served, and the whole range must lie inside the stored
    // configuration space or nothing is copied.
    if (width != EfiPciIoWidthUint8 || offset + count > sizeof(PciConfigSpace)) return EFI_UNSUPPORTED;
    std::memcpy(buffer, Of(io).config + offset, count);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Attributes(EFI_PCI_IO_PROTOCOL* io, EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION operation,
                             UINT64 attributes, UINT64* result) {
    Function& f = Of(io);
    const FirmwareQuirks& q = f.firmware->quirks;
    switch (operation) {
        case EfiPciIoAttributeOperationGet:
            if (result == nullptr) return EFI_INVALID_PARAMETER;
            *result = f.attributes;
            return EFI_SUCCESS;
        case EfiPciIoAttributeOperationSupported:
            if (result == nullptr) return EFI_INVALID_PARAMETER;
            *result = q.refuseDualAddressCycle ? kKnownAttributes & ~EFI_PCI_IO_ATTRIBUTE_DUAL_ADDRESS_CYCLE
                                               : kKnownAttributes;
            return EFI_SUCCESS;
        case EfiPciIoAttributeOperationEnable:
            // The enableFailure quirk fails every Enable before any attribute changes.
            if (q.enableFailure != EFI_SUCCESS) return q.enableFailure;
            // Asking for dual address cycle under this quirk rejects the whole request, so none of
            // the other bits asked for are enabled either.
            if (q.refuseDualAddressCycle && (attributes & EFI_PCI_IO_ATTRIBUTE_DUAL_ADDRESS_CYCLE) != 0) {
                return EFI_UNSUPPORTED;
            }
            f.attributes |= attributes & kKnownAttributes;
            return EFI_SUCCESS;
        // Disable clears whatever bits are given, without the known-attributes mask.
        case EfiPciIoAttributeOperationDisable: f.attributes &= ~attributes; return EFI_SUCCESS;
        case EfiPciIoAttributeOperationSet: f.attributes = attributes & kKnownAttributes; return EFI_SUCCESS;
        default: return EFI_INVALID_PARAMETER;
    }
}

EFI_STATUS EFIAPI GetLocation(EFI_PCI_IO_PROTOCOL* io, UINTN* segment, UINTN* bus, UINTN* device, UINTN* function) {
    const PciIdentity& pci = Of(io).identity;
    *segment = pci.segment;
    *bus = pci.bus;
    *device = pci.device;
    *function = pci.function;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI AllocateBuffer(EFI_PCI_IO_PROTOCOL* io, EFI_ALLOCATE_TYPE, EFI_MEMORY_TYPE, UINTN pages,
                                 VOID** host, UINT64) {
    *host = Of(io).firmware->AllocatePagesFor(pages, true);
    return *host != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS EFIAPI FreeBuffer(EFI_PCI_IO_PROTOCOL* io, UINTN, VOID* host) {
    return Of(io).firmware->FreePagesAt(host) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI Map(EFI_PCI_IO_PROTOCOL* io, EFI_PCI_IO_PROTOCOL_OPERATION, VOID* host, UINTN* bytes,
                      EFI_PHYSICAL_ADDRESS* device, VOID** token) {
    StandInFirmware& fw = *Of(io).firmware;
    const UINTN shortBy = fw.quirks.mapShortBy;
    // The mapShortBy quirk maps less than asked: with 16, a 4096-byte request maps and reports
    // 4080, and any request of 16 bytes or fewer maps 0.
    const UINTN mapped = *bytes > shortBy ? *bytes - shortBy : 0;
    if (!fw.MapBuffer(host, mapped, device, token)) return EFI_INVALID_PARAMETER;
    *bytes = mapped;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Unmap(EFI_PCI_IO_PROTOCOL* io, VOID* token) {
    return Of(io).firmware->Unmap(token) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

}  // namespace

void InstallPciIo(EFI_PCI_IO_PROTOCOL& io, const FirmwareQuirks& quirks) {
    io.Mem.Read = MemRead;
    io.Mem.Write = MemWrite;
    io.Pci.Read = ConfigRead;
    io.Attributes = Attributes;
    io.GetLocation = GetLocation;
    // With these quirks the buffer or mapping entries are left as the table already held them.
    if (!quirks.noAllocateBuffer) {
        io.AllocateBuffer = AllocateBuffer;
        io.FreeBuffer = FreeBuffer;
    }
    if (!quirks.noMap) {
        io.Map = Map;
        io.Unmap = Unmap;
    }
}

}  // namespace emu::uefi
