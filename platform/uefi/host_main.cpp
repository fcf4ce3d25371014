// quillarc-uefi-host: the UEFI program (its platform layer, the
// message-unit transport and the core) on this machine's stand-in firmware.
// The process exits with the program's status, where the image itself
// always tells the shell it succeeded.
#include "platform/uefi/entry.h"
#include "platform/uefi/host_firmware.h"

namespace {

// No shell arguments at all fails the process.
int Program(EFI_HANDLE image, EFI_SYSTEM_TABLE* system) {
    const int status = uefi::RunProgram(image, system);
    return status < 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) { return RunOnHostFirmware(argc, argv, Program); }
