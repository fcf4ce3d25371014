/*
 * Builds request frames byte by byte at fixed offsets (a configuration request, a SCSI IO request
 * and a SATA pass-through IDENTIFY DEVICE) and wraps a frame in a command ioctl record. The record
 * is a header followed by the frame. The header's pointer fields hold the raw addresses of the
 * Command's own reply, dataIn, dataOut and sense buffers, which Bind writes. A copied or moved
 * Command, or one with a resized buffer, still carries the old addresses until Bind runs again.
 * ReplyStatus reads the status the reply buffer holds once the command has been issued.
 */
#include "tests/support/firmware_frames.h"

#include "emu/layouts/wire.h"

namespace testframes {

using emu::Get16;
using emu::Put16;
using emu::Put32;
using emu::Put64;

namespace {

// Configuration request.
constexpr size_t kAction = 0, kFunction = 3, kExtLength = 4, kExtType = 6;
// Byte offsets within the 28-byte configuration frame. Put16 and Put32 write multi-byte fields at
// these offsets.
constexpr size_t kVersion = 20, kLength = 21, kNumber = 22, kType = 23, kAddress = 24;
constexpr size_t kConfigSize = 28;

// SCSI IO request.
constexpr size_t kDevHandle = 0, kSenseLength = 18, kSgOffsetWords = 20, kDataLength = 28;
constexpr size_t kCdbLength = 36, kLun = 52, kControl = 60, kCdb = 64, kScsiSize = 96;
// Set in the control word only when the request expects data back.
constexpr uint32_t kDataFromDevice = 0x02000000;

// SATA pass-through request: IDENTIFY DEVICE as a host-to-device FIS.
constexpr size_t kSataFlags = 4, kSataDataLength = 24, kFis = 28, kSataSize = 48;
constexpr uint16_t kSataReadPio = 0x0011;

// Command ioctl record.
constexpr size_t kRecIoc = 0, kRecHeaderSize = 8, kRecTimeout = 12, kRecReply = 16, kRecDataIn = 24;
constexpr size_t kRecDataOut = 32, kRecSense = 40, kRecReplyLength = 48, kRecDataInLength = 52;
constexpr size_t kRecDataOutLength = 56, kRecSenseLength = 60, kRecFrameWords = 64, kRecFrame = 68;
constexpr uint32_t kRecordHeader = 72;

}  // namespace

// Every byte the arguments do not set stays zero. The function byte is always 0x04.
Bytes ConfigFrame(uint8_t action, uint8_t type, uint8_t number, uint8_t extType, uint32_t address, uint8_t version,
                  uint8_t length, uint16_t extLength) {
    Bytes f(kConfigSize, 0);
    f[kAction] = action;
    f[kFunction] = 0x04;
    Put16(f, kExtLength, extLength);
    f[kExtType] = extType;
    f[kVersion] = version;
    f[kLength] = length;
    f[kNumber] = number;
    f[kType] = type;
    Put32(f, kAddress, address);
    return f;
}

// The SG offset counts 4-byte words, so 24 words is 96 bytes, exactly kScsiSize: the scatter list
// starts right after the frame. The CDB goes at offset 64, so a CDB may take at most 32 bytes
// before the frame ends.
Bytes ScsiFrame(uint8_t function, uint16_t handle, const Bytes& cdb, uint32_t dataLength, uint8_t lun) {
    Bytes f(kScsiSize, 0);
    Put16(f, kDevHandle, handle);
    f[kFunction] = function;
    f[kSenseLength] = 252;
    f[kSgOffsetWords] = 24;
    Put32(f, kDataLength, dataLength);
    Put16(f, kCdbLength, static_cast<uint16_t>(cdb.size()));
    f[kLun] = lun;
    Put32(f, kControl, dataLength ? kDataFromDevice : 0);
    for (size_t i = 0; i < cdb.size(); ++i) f[kCdb + i] = cdb[i];
    return f;
}

Bytes SataIdentifyFrame(uint16_t handle, uint32_t dataLength) {
    Bytes f(kSataSize, 0);
    Put16(f, kDevHandle, handle);
    f[kFunction] = 0x1C;
    Put16(f, kSataFlags, kSataReadPio);
    Put32(f, kSataDataLength, dataLength);
    f[kFis + 0] = 0x27;  // register host to device
    f[kFis + 1] = 0x80;  // command
    f[kFis + 2] = 0xEC;  // IDENTIFY DEVICE
    f[kFis + 7] = 0x10;
    return f;
}

// Frame words are frame.size() / 4, so a frame must be a multiple of 4 bytes; all three builders'
// frames (28, 48 and 96 bytes) are. The timeout is fixed at 10.
Command::Command(uint32_t ioc, const Bytes& frame, uint32_t dataInLength, const Bytes& out)
    : record(kRecordHeader + frame.size(), 0), dataIn(dataInLength, 0), dataOut(out) {
    Put32(record, kRecIoc, ioc);
    Put32(record, kRecHeaderSize, kRecordHeader);
    Put32(record, kRecTimeout, 10);
    Put32(record, kRecReplyLength, static_cast<uint32_t>(reply.size()));
    Put32(record, kRecDataInLength, dataInLength);
    Put32(record, kRecDataOutLength, static_cast<uint32_t>(dataOut.size()));
    Put32(record, kRecSenseLength, static_cast<uint32_t>(sense.size()));
    Put32(record, kRecFrameWords, static_cast<uint32_t>(frame.size() / 4));
    for (size_t i = 0; i < frame.size(); ++i) record[kRecFrame + i] = frame[i];
    Bind();
}

// An empty buffer is recorded as address 0 rather than whatever data() returns for an empty
// vector.
void Command::Bind() {
    auto addr = [](Bytes& b) {
        return b.empty() ? uint64_t{0} : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(b.data()));
    };
    Put64(record, kRecReply, addr(reply));
    Put64(record, kRecDataIn, addr(dataIn));
    Put64(record, kRecDataOut, addr(dataOut));
    Put64(record, kRecSense, addr(sense));
}

// Takes the 16-bit word at reply offset 14 and drops its top bit. For example, 0x8004 gives
// 0x0004.
uint16_t Command::ReplyStatus() const { return Get16(reply, 14) & 0x7FFF; }

}  // namespace testframes
