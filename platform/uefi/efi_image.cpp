// The image's entry and the few routines a compiler expects of a C runtime,
// for the firmware build only (the host build gets them from its runtime).
#include <stddef.h>
#include <stdint.h>

#include "platform/uefi/entry.h"

extern "C" {

void* memset(void* dest, int value, size_t count) {
    auto* d = static_cast<volatile uint8_t*>(dest);
    for (size_t i = 0; i < count; ++i) d[i] = static_cast<uint8_t>(value);
    return dest;
}

void* memcpy(void* dest, const void* src, size_t count) {
    auto* d = static_cast<volatile uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < count; ++i) d[i] = s[i];
    return dest;
}

void* memmove(void* dest, const void* src, size_t count) {
    auto* d = static_cast<volatile uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(src);
    if (d < s) {
        for (size_t i = 0; i < count; ++i) d[i] = s[i];
    } else {
        for (size_t i = count; i > 0; --i) d[i - 1] = s[i - 1];
    }
    return dest;
}

int memcmp(const void* a, const void* b, size_t count) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

// Whatever the program's own status, the shell is told the image ran.
EFI_STATUS EFIAPI efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system) {
    uefi::RunProgram(image, system);
    return EFI_SUCCESS;
}

}  // extern "C"
