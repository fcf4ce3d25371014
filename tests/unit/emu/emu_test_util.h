// Page access through the firmware face for the emulator tests; the frame
// builders and the ioctl record are the shared ones of tests/support.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "tests/support/firmware_frames.h"

namespace emutest {

using emu::Bytes;

using testframes::Command;
using testframes::ConfigFrame;
using testframes::SataIdentifyFrame;
using testframes::ScsiFrame;

// Header and page read through the firmware face: header action, then read
// with the returned header. Status 0 and the page, or the failing status.
struct PageRead {
    uint16_t iocStatus = 0;
    Bytes page;
};
PageRead ReadPage(emu::Emulator& e, size_t adapter, uint8_t type, uint8_t number, uint8_t extType,
                  uint32_t address, uint8_t action = 1);
uint16_t WritePage(emu::Emulator& e, size_t adapter, const Bytes& page, uint8_t action, uint32_t address = 0);

uint16_t StatusOf(const emu::Reply& r);

}  // namespace emutest
