// Frame builders and ioctl record helpers shared by the emulator tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/emu.h"

namespace emutest {

using emu::Bytes;

Bytes ConfigFrame(uint8_t action, uint8_t type, uint8_t number, uint8_t extType, uint32_t address,
                  uint8_t version = 0, uint8_t length = 0, uint16_t extLength = 0);
Bytes ScsiFrame(uint8_t function, uint16_t handle, const Bytes& cdb, uint32_t dataLength, uint8_t lun = 0);
Bytes SataIdentifyFrame(uint16_t handle, uint32_t dataLength);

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

// A command ioctl record (64-bit layout) around a request frame.
struct Command {
    Bytes record;
    Bytes reply = Bytes(64, 0);
    Bytes dataIn;
    Bytes dataOut;
    Bytes sense = Bytes(64, 0);
    Command(uint32_t ioc, const Bytes& frame, uint32_t dataInLength = 0, const Bytes& out = {});
    // Fills the pointer fields from the buffers above (call after copying).
    void Bind();
};

}  // namespace emutest
