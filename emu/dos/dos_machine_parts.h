// What the stand-in machine's own sources share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "emu/dos/dos_machine.h"
#include "emu/pci/config_space.h"

namespace emu {

// One PCI function of the PCI BIOS: an emulated controller.
struct DosMachine::Function {
    size_t adapter;  // topology index
    uint8_t bus;
    uint8_t devFn;
    PciConfigSpace config;
};

constexpr uint32_t kRegisterWindowBytes = 0x100000;

}  // namespace emu
