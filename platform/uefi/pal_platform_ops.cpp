// The message-unit transport's platform operations over a PCI I/O
// instance: 32-bit register access through the register BAR, buffers the
// controller reaches by bus mastering, and the firmware's stall.
#include "platform/uefi/pci_adapter.h"
#include "transport/direct/platform_ops.h"

using uefi::g_firmware;

namespace {

constexpr uint64_t kPage = 4096;

void ReleasePages(EFI_PCI_IO_PROTOCOL* io, void* host, UINTN pages) {
    if (io->FreeBuffer != nullptr) io->FreeBuffer(io, pages, host);
    else g_firmware.boot->FreePages(reinterpret_cast<EFI_PHYSICAL_ADDRESS>(host), pages);
}

UINTN PagesFor(uint32_t size) { return size / kPage + (size % kPage != 0 ? 1 : 0); }

}  // namespace

bool PalRegRead32(PalAdapter* a, uint32_t offset, uint32_t* value) {
    UINT32 read = 0;
    if (uefi::Failed(a->pciIo->Mem.Read(a->pciIo, EfiPciIoWidthUint32, a->memoryBar, offset, 1, &read))) return false;
    *value = read;
    return true;
}

bool PalRegWrite32(PalAdapter* a, uint32_t offset, uint32_t value) {
    UINT32 written = value;
    return !uefi::Failed(a->pciIo->Mem.Write(a->pciIo, EfiPciIoWidthUint32, a->memoryBar, offset, 1, &written));
}

bool PalDmaAlloc(PalAdapter* a, uint32_t size, DmaBuffer* buffer) {
    EFI_PCI_IO_PROTOCOL* io = a->pciIo;
    const UINTN pages = PagesFor(size);
    void* host = nullptr;
    EFI_STATUS status;
    if (io->AllocateBuffer != nullptr) {
        status = io->AllocateBuffer(io, AllocateAnyPages, EfiBootServicesData, pages, &host, 0);
    } else {
        EFI_PHYSICAL_ADDRESS address = 0;
        status = g_firmware.boot->AllocatePages(AllocateAnyPages, EfiBootServicesData, pages, &address);
        host = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    }
    if (uefi::Failed(status) || host == nullptr) return false;
    auto* bytes = static_cast<uint8_t*>(host);
    for (UINTN i = 0; i < pages * kPage; ++i) bytes[i] = 0;

    EFI_PHYSICAL_ADDRESS device = reinterpret_cast<uintptr_t>(host);
    void* token = nullptr;
    if (io->Map != nullptr) {
        UINTN mapped = size;
        // A mapping that failed or covers less than the buffer leaves the
        // controller without part of it: the pages go back.
        if (uefi::Failed(io->Map(io, EfiPciIoOperationBusMasterCommonBuffer, host, &mapped, &device, &token))) {
            ReleasePages(io, host, pages);
            return false;
        }
        if (mapped < size) {
            if (io->Unmap != nullptr && token != nullptr) io->Unmap(io, token);
            ReleasePages(io, host, pages);
            return false;
        }
    }
    buffer->host = host;
    buffer->device = device;
    buffer->mappingToken = token;
    buffer->size = size;
    return true;
}

void PalDmaFree(PalAdapter* a, DmaBuffer* buffer) {
    if (buffer->host == nullptr) return;
    EFI_PCI_IO_PROTOCOL* io = a->pciIo;
    // Pages the controller may still reach are kept rather than reused.
    if (io->Unmap != nullptr && buffer->mappingToken != nullptr && uefi::Failed(io->Unmap(io, buffer->mappingToken))) {
        return;
    }
    ReleasePages(io, buffer->host, PagesFor(buffer->size));
    buffer->host = nullptr;
    buffer->mappingToken = nullptr;
}

void PalStallUs(uint32_t microseconds) { g_firmware.boot->Stall(microseconds); }
