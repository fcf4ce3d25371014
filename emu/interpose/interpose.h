// Control of the interposed open/ioctl/close when the interposer is linked
// into a test executable (the preload shim configures itself from the
// environment the launcher sets).
#pragma once

#include <memory>

#include "emu/emu.h"

namespace emu {

// Makes the interposer serve the control nodes and the host's view of the
// disks from `emulator` (null: no node exists, the view is empty). Without a
// call, the first use builds the emulator from the environment
// (Emulator::FromEnvironment).
void InstallEmulator(std::shared_ptr<Emulator> emulator);
std::shared_ptr<Emulator> InstalledEmulator();

}  // namespace emu
