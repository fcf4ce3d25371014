// The firmware's types and protocols as this program uses them, from the
// UEFI development headers. Included by the UEFI platform layer and by the
// stand-in firmware the host build runs it on; nothing in the core sees it.
#pragma once

#include <stdint.h>
// The headers take the compiler's own fixed-width types only from a C99
// compiler; in C++ they would define them again, differently. (The macro
// stays: compilers refuse to take it back.)
#ifndef __STDC_VERSION__
#define __STDC_VERSION__ 199901L
#endif
extern "C" {
#include <efi.h>
#include <efipciio.h>
#include <efishell.h>
#include <efishellintf.h>
}
// The headers' compiler glue defines attributes away under the Windows
// target; the rest of the program needs them back.
#undef __attribute__

namespace uefi {

// Protocol identifiers (the development kit's library, which would define
// them, is not linked).
extern const EFI_GUID kPciIoProtocol;
extern const EFI_GUID kComponentName2Protocol;
extern const EFI_GUID kShellProtocol;
extern const EFI_GUID kShellParametersProtocol;
extern const EFI_GUID kShellInterfaceProtocol;

// The firmware's text type is 16 bits wide; the program's literals are u"".
inline CHAR16* Text(const char16_t* text) { return reinterpret_cast<CHAR16*>(const_cast<char16_t*>(text)); }

inline bool Failed(EFI_STATUS status) { return static_cast<INTN>(status) < 0; }

// What the image was started with; set once at entry.
struct Firmware {
    EFI_HANDLE image;
    EFI_SYSTEM_TABLE* system;
    EFI_BOOT_SERVICES* boot;
};
extern Firmware g_firmware;

}  // namespace uefi
