// The firmware beneath quillarc-uefi-host: the stand-in firmware, whose PCI
// functions are the emulated controllers of QUILLARC_EMU_TOPOLOGY with the
// state of QUILLARC_EMU_STATE, as quillarc-emu sets them:
//   quillarc-emu [--topology F] [--state F] -- quillarc-uefi-host ARGS
// QUILLARC_EMU_UEFI_VOLUME_FREE=N fills the shell's file system after N more
// bytes (docs/topology.md).
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "emu/uefi/stand_in_firmware.h"
#include "platform/uefi/host_firmware.h"

int RunOnHostFirmware(int argc, char** argv, UefiImageEntry entry) {
    std::unique_ptr<emu::Emulator> emulator;
    try {
        emulator = emu::Emulator::FromEnvironment();
    } catch (const std::exception& e) {
        std::cerr << "quillarc-uefi-host: " << e.what() << "\n";
        return 2;
    }
    std::vector<std::string> args(argv, argv + argc);
    emu::uefi::StandInFirmware firmware(*emulator, args);
    if (const char* free = std::getenv("QUILLARC_EMU_UEFI_VOLUME_FREE"); free != nullptr && *free != '\0') {
        const std::string text = free;
        if (text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
            std::cerr << "quillarc-uefi-host: QUILLARC_EMU_UEFI_VOLUME_FREE: \"" << text
                      << "\" is not a number of bytes\n";
            return 2;
        }
        firmware.volumeFree = std::stoll(text);
    }
    return entry(firmware.image(), firmware.system());
}
