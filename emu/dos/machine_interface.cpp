// The machine interface of platform/dos served by the stand-in machine. A
// test makes its own DosMachine; the host program gets one built from the
// environment on its first machine access (QUILLARC_EMU_TOPOLOGY,
// QUILLARC_EMU_STATE and the rest as for the preload shim, plus
// QUILLARC_EMU_DOS_FAULTS).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "emu/dos/dos_machine.h"

namespace {

struct EnvironmentMachine {
    std::unique_ptr<emu::Emulator> emulator;
    std::unique_ptr<emu::DosMachine> machine;
};

emu::DosMachine& Machine() {
    if (emu::DosMachine* current = emu::DosMachine::Current()) return *current;
    static EnvironmentMachine built;
    try {
        built.emulator = emu::Emulator::FromEnvironment();
        built.machine = std::make_unique<emu::DosMachine>(*built.emulator,
                                                          emu::DosFaultSetting(std::getenv("QUILLARC_EMU_DOS_FAULTS")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(2);
    }
    return *built.machine;
}

}  // namespace

uint8_t MachineRead8(uint32_t linear) { return Machine().Read8(linear); }

uint32_t MachineRead32(uint32_t linear) { return Machine().Read32(linear); }

void MachineWrite32(uint32_t linear, uint32_t value) { Machine().Write32(linear, value); }

void MachineFarCall(uint32_t entry, MachineRegisters* registers) { Machine().FarCall(entry, *registers); }

void MachineInterrupt(uint8_t vector, MachineRegisters* registers) { Machine().Interrupt(vector, *registers); }

uint32_t MachineReadCr0(void) { return Machine().Cr0(); }

uint16_t MachineDataSelector(void) { return Machine().DataSelector(); }
