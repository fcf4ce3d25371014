// Request frames and command ioctl records that emulator tests, the control
// probe and the benchmarks send, built in one place. They are written from
// the message layouts independently of both the library and the emulator.
#pragma once

#include <cstdint>
#include <vector>

namespace testframes {

using Bytes = std::vector<uint8_t>;

Bytes ConfigFrame(uint8_t action, uint8_t type, uint8_t number, uint8_t extType, uint32_t address,
                  uint8_t version = 0, uint8_t length = 0, uint16_t extLength = 0);
Bytes ScsiFrame(uint8_t function, uint16_t handle, const Bytes& cdb, uint32_t dataLength, uint8_t lun = 0);
Bytes SataIdentifyFrame(uint16_t handle, uint32_t dataLength);

// The driver's command ioctl number and record (64-bit layout) around a
// request frame, with the buffers it points at.
constexpr unsigned long kCommandIoctl = 0xC0484C14UL;

struct Command {
    Bytes record;
    Bytes reply = Bytes(64, 0);
    Bytes dataIn;
    Bytes dataOut;
    Bytes sense = Bytes(64, 0);
    Command(uint32_t ioc, const Bytes& frame, uint32_t dataInLength = 0, const Bytes& out = {});
    // Fills the pointer fields from the buffers above (call after copying).
    void Bind();
    uint16_t ReplyStatus() const;  // IOCStatus without the log-info flag
};

}  // namespace testframes
