// The UEFI program's start: the shell's argument vector, the portable
// program, and the firmware's handles kept for the platform layer.
#pragma once

#include "platform/uefi/uefi.h"

namespace uefi {

// The program's exit status (0 or 1), or -1 when the shell gave no
// arguments. The image itself always returns EFI_SUCCESS to the shell.
int RunProgram(EFI_HANDLE image, EFI_SYSTEM_TABLE* system);

}  // namespace uefi
