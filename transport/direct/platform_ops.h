// The only platform operations the message-unit transport may call:
// register access, controller-visible buffers and a short wait. Each direct
// build's platform layer (platform/uefi, platform/dos) defines them; the
// transport includes nothing else of the platform, so its logic runs against
// any register model.
#pragma once

#include <stdint.h>

// How the platform reaches one adapter's registers and buffers (a PCI I/O
// instance on UEFI, a mapped register window on DOS).
struct PalAdapter;

// One area the controller reads or writes by bus mastering.
struct DmaBuffer {
    void* host;            // null when not allocated
    uint64_t device;       // the address the controller uses
    void* mappingToken;    // platform-defined (UEFI only)
    uint32_t size;
};

// Each returns false when the platform could not do it (a register access
// never fails on DOS).
bool PalRegRead32(PalAdapter* adapter, uint32_t offset, uint32_t* value);
bool PalRegWrite32(PalAdapter* adapter, uint32_t offset, uint32_t value);
// A zero-filled area of at least size bytes.
bool PalDmaAlloc(PalAdapter* adapter, uint32_t size, DmaBuffer* buffer);
// Sets the buffer's host address to null.
void PalDmaFree(PalAdapter* adapter, DmaBuffer* buffer);
// Busy-waits at least that long.
void PalStallUs(uint32_t microseconds);
