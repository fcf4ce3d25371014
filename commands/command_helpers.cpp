#include "commands/command_helpers.h"

#include "lib/qvslib2.h"

namespace {

constexpr const char* kIocStatusLine = "%s: IocStatus = %x IocLogInfo = %x\n";

QvsLib2LastStatus LastStatus() {
    QvsLib2LastStatus last{};
    QvsLib2GetLastStatus(&last);
    return last;
}

}  // namespace

void PrintLastIocStatus() {
    const QvsLib2LastStatus last = LastStatus();
    PalPrintf(kIocStatusLine, "QUILLARC", last.iocStatus, last.iocLogInfo);
}

void DebugLastIocStatus(uint32_t level) {
    const QvsLib2LastStatus last = LastStatus();
    PalDebugPrintf(level, kIocStatusLine, "QUILLARC", last.iocStatus, last.iocLogInfo);
}

namespace frame {

void Put16(uint8_t* frame, size_t offset, uint16_t value) {
    frame[offset] = static_cast<uint8_t>(value);
    frame[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* frame, size_t offset, uint32_t value) {
    Put16(frame, offset, static_cast<uint16_t>(value));
    Put16(frame, offset + 2, static_cast<uint16_t>(value >> 16));
}

uint16_t Get16(const uint8_t* frame, size_t offset) {
    return static_cast<uint16_t>(frame[offset] | (frame[offset + 1] << 8));
}

uint32_t Get32(const uint8_t* frame, size_t offset) {
    return static_cast<uint32_t>(Get16(frame, offset)) | (static_cast<uint32_t>(Get16(frame, offset + 2)) << 16);
}

}  // namespace frame
