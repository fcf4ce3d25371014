/*
 * Reads and writes configuration pages through an emulator's firmware face and reduces replies to
 * their IOC status. A read takes two requests: a header action (0), whose reply supplies the
 * page's type, version and length, and then a read built from that reply. A write takes those
 * header fields from the page's own leading bytes and sends the whole page as data-out.
 */
#include "tests/unit/emu/emu_test_util.h"

#include "emu/layouts/wire.h"

namespace emutest {

using namespace emu;

// The top bit of the 16-bit status is masked off, so a reply carrying 0x8004 counts as status
// 0x0004 and a 0x8000 alone counts as success.
uint16_t StatusOf(const Reply& r) { return Get16(r.frame, 14) & 0x7FFF; }

PageRead ReadPage(Emulator& e, size_t adapter, uint8_t type, uint8_t number, uint8_t extType, uint32_t address,
                  uint8_t action) {
    Request header;
    header.frame = ConfigFrame(0, type, number, extType, address);
    Reply h = e.Issue(adapter, header);
    if (StatusOf(h)) return {StatusOf(h), {}};
    Request read;
    read.frame = ConfigFrame(action, h.frame[23], number, extType, address, h.frame[20], h.frame[21], Get16(h.frame, 4));
    // Extended pages (type 0x0F) give their length in 4-byte words in the 16-bit field at offset
    // 4; other pages give it in byte 21. For example, a byte 21 of 28 gives 112 bytes.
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

}  // namespace emutest
