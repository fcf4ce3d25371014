#include "tests/unit/emu/emu_test_util.h"

#include "emu/wire.h"

namespace emutest {

using namespace emu;

Bytes ConfigFrame(uint8_t action, uint8_t type, uint8_t number, uint8_t extType, uint32_t address, uint8_t version,
                  uint8_t length, uint16_t extLength) {
    Bytes f(28, 0);
    f[0] = action;
    f[3] = 0x04;
    Put16(f, 4, extLength);
    f[6] = extType;
    f[20] = version;
    f[21] = length;
    f[22] = number;
    f[23] = type;
    Put32(f, 24, address);
    return f;
}

Bytes ScsiFrame(uint8_t function, uint16_t handle, const Bytes& cdb, uint32_t dataLength, uint8_t lun) {
    Bytes f(96, 0);
    Put16(f, 0, handle);
    f[3] = function;
    f[18] = 252;
    f[20] = 24;
    Put32(f, 28, dataLength);
    Put16(f, 36, static_cast<uint16_t>(cdb.size()));
    f[52] = lun;
    Put32(f, 60, dataLength ? 0x02000000 : 0);
    for (size_t i = 0; i < cdb.size(); ++i) f[64 + i] = cdb[i];
    return f;
}

Bytes SataIdentifyFrame(uint16_t handle, uint32_t dataLength) {
    Bytes f(48, 0);
    Put16(f, 0, handle);
    f[3] = 0x1C;
    Put16(f, 4, 0x0011);
    Put32(f, 24, dataLength);
    f[28] = 0x27;
    f[29] = 0x80;
    f[30] = 0xEC;
    f[35] = 0x10;
    return f;
}

uint16_t StatusOf(const Reply& r) { return Get16(r.frame, 14) & 0x7FFF; }

PageRead ReadPage(Emulator& e, size_t adapter, uint8_t type, uint8_t number, uint8_t extType, uint32_t address,
                  uint8_t action) {
    Request header;
    header.frame = ConfigFrame(0, type, number, extType, address);
    Reply h = e.Issue(adapter, header);
    if (StatusOf(h)) return {StatusOf(h), {}};
    Request read;
    read.frame = ConfigFrame(action, h.frame[23], number, extType, address, h.frame[20], h.frame[21], Get16(h.frame, 4));
    size_t size = type == 0x0F ? Get16(h.frame, 4) * 4u : h.frame[21] * 4u;
    read.dataInCapacity = static_cast<uint32_t>(size);
    Reply r = e.Issue(adapter, read);
    return {StatusOf(r), r.dataIn};
}

uint16_t WritePage(Emulator& e, size_t adapter, const Bytes& page, uint8_t action, uint32_t address) {
    Request w;
    w.frame = ConfigFrame(action, page[3], page[2], page[3] == 0x0F ? page[6] : 0, address, page[0], page[1],
                          page[3] == 0x0F ? Get16(page, 4) : 0);
    w.dataOut = page;
    return StatusOf(e.Issue(adapter, w));
}

Command::Command(uint32_t ioc, const Bytes& frame, uint32_t dataInLength, const Bytes& out)
    : record(72 + frame.size(), 0), dataIn(dataInLength, 0), dataOut(out) {
    Put32(record, 0, ioc);
    Put32(record, 8, 72);
    Put32(record, 12, 10);
    Put32(record, 48, static_cast<uint32_t>(reply.size()));
    Put32(record, 52, dataInLength);
    Put32(record, 56, static_cast<uint32_t>(dataOut.size()));
    Put32(record, 60, static_cast<uint32_t>(sense.size()));
    Put32(record, 64, static_cast<uint32_t>(frame.size() / 4));
    for (size_t i = 0; i < frame.size(); ++i) record[68 + i] = frame[i];
    Bind();
}

void Command::Bind() {
    auto addr = [](Bytes& b) { return b.empty() ? uint64_t{0} : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(b.data())); };
    Put64(record, 16, addr(reply));
    Put64(record, 24, addr(dataIn));
    Put64(record, 32, addr(dataOut));
    Put64(record, 40, addr(sense));
}

}  // namespace emutest
