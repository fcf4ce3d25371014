// What quillarc-uefi-host asks of the machine beneath it: a firmware that
// takes the process's arguments as the shell's and starts the program as
// its image. On this machine a stand-in firmware (emu/uefi) serves it over
// the emulated controllers.
#pragma once

#include "platform/uefi/uefi.h"

using UefiImageEntry = int (*)(EFI_HANDLE image, EFI_SYSTEM_TABLE* system);

// The process's exit status: the entry's, or 2 when the firmware could not
// be set up (told on standard error).
int RunOnHostFirmware(int argc, char** argv, UefiImageEntry entry);
