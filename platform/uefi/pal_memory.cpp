// Memory, time and waits of the UEFI program over the boot and runtime
// services.
#include "platform/pal.h"
#include "platform/uefi/uefi.h"

using uefi::g_firmware;

// A zero-byte request asks the pool for one byte, so even size 0 can get a block; only the
// requested size is zero-filled.
void* PalMalloc(size_t size) {
    void* block = nullptr;
    if (uefi::Failed(g_firmware.boot->AllocatePool(EfiBootServicesData, size == 0 ? 1 : size, &block))) return nullptr;
    if (block != nullptr) PalMemSet(block, 0, size);
    return block;
}

// Null is ignored, so a block that failed to allocate can be passed.
void PalFree(void* block) {
    if (block != nullptr) g_firmware.boot->FreePool(block);
}

void* PalMemSet(void* dest, int value, size_t count) {
    // Volatile writes make every store happen even when the block is not read afterward.
    auto* d = static_cast<volatile uint8_t*>(dest);
    for (size_t i = 0; i < count; ++i) d[i] = static_cast<uint8_t>(value);
    return dest;
}

void* PalMemCpy(void* dest, const void* src, size_t count) {
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < count; ++i) d[i] = s[i];
    return dest;
}

int PalMemCmp(const void* a, const void* b, size_t count) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

// Widened to UINTN before multiplying into microseconds: 3 seconds stall 3,000,000.
void PalSleep(uint32_t seconds) { g_firmware.boot->Stall(static_cast<UINTN>(seconds) * 1000000u); }

int PalLocalTime(PalDateTime* now) {
    *now = PalDateTime{};
    EFI_TIME time{};
    // A failed clock read returns 0 with the result left all zero.
    if (uefi::Failed(g_firmware.system->RuntimeServices->GetTime(&time, nullptr))) return 0;
    now->year = time.Year;
    now->month = time.Month;
    now->day = time.Day;
    now->hour = time.Hour;
    now->minute = time.Minute;
    now->second = time.Second;
    return 1;
}
