// The UEFI or DOS program's core, transport and library on this machine:
// the commands run through the message-unit transport against the emulated
// controller's message unit (QUILLARC_EMU_TOPOLOGY, QUILLARC_EMU_STATE and
// QUILLARC_EMU_CLOCK as for the preload shim).
#include <cstdio>
#include <exception>

#include "frontend/entry.h"
#include "lib/direct/teardown.h"
#include "platform/common/build_profile.h"
#include "tests/direct/host_machine.h"

int main(int argc, char** argv) {
    std::unique_ptr<emu::Emulator> emulator;
    try {
        emulator = emu::Emulator::FromEnvironment();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    directhost::HostMachine machine(*emulator,
                                    profile::kUefi ? directhost::kUefiDeviceBase : directhost::kDosDeviceBase);
    const int status = QuillarcMain(static_cast<uint32_t>(argc), argv);
    // The UEFI program gives the controller's buffers back before it exits.
    if (profile::kUefi) QvsLib2Teardown();
    return status;
}
