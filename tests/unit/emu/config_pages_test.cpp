// Configuration requests against the default topology: walks, copies,
// writes and the error statuses a controller gives.
#include <gtest/gtest.h>

#include "emu/layouts/wire.h"
#include "emu/persist/model_json.h"
#include "tests/unit/emu/emu_test_util.h"

namespace {

using namespace emu;
using namespace emutest;

// The page type used for every extended kind here, selected by the ext byte (0x11, 0x12, 0x14,
// 0x15, 0x16). With ext 0 it is rejected, as the error table shows.
constexpr uint8_t kX = 0x0F;

class ConfigPages : public ::testing::Test {
protected:
    // A fresh emulator per test, since the write tests change pages that later reads would
    // otherwise see.
    std::unique_ptr<Emulator> e = Emulator::FromDefaultTopology();
};

// Walks a get-next form from `start`, collecting the handle each page names.
std::vector<uint32_t> Walk(Emulator& e, size_t adapter, uint8_t type, uint8_t number, uint8_t ext, uint32_t start,
                           size_t keyAt, size_t keyBytes, uint16_t& endStatus) {
    std::vector<uint32_t> keys;
    // The first request uses start (0xFFFF, or 0xFF for the one-byte key), and each later request
    // passes the key read from the page before it.
    uint32_t previous = start;
    // Bounds a walk that never ends; hitting the bound reports 0xFFFF, which fails the 0x0022 end
    // check.
    for (int guard = 0; guard < 100; ++guard) {
        PageRead r = ReadPage(e, adapter, type, number, ext, previous);
        if (r.iocStatus) {
            endStatus = r.iocStatus;
            return keys;
        }
        // Keys are 16-bit little-endian or a single byte at keyAt, depending on keyBytes.
        previous = keyBytes == 2 ? Get16(r.page, keyAt) : Get8(r.page, keyAt);
        keys.push_back(previous);
    }
    endStatus = 0xFFFF;
    return keys;
}

TEST_F(ConfigPages, GetNextWalksVisitEveryObjectInOrderAndEndWithInvalidPage) {
    struct Case {
        const char* name;
        uint8_t type, number, ext;
        uint32_t start;
        size_t keyAt, keyBytes;
        std::vector<uint32_t> expected;
    };
    std::vector<uint32_t> devices;
    // Handles 10 through 26, so 17 devices are expected on adapter 0.
    for (uint32_t h = 10; h <= 26; ++h) devices.push_back(h);
    const Case cases[] = {
        {"SAS device page 0", kX, 0, 0x12, 0xFFFF, 24, 2, devices},
        {"SAS enclosure page 0", kX, 0, 0x15, 0xFFFF, 22, 2, {1, 2}},
        {"SAS expander page 0", kX, 0, 0x11, 0xFFFF, 24, 2, {9}},
        {"RAID volume page 0", 0x08, 0, 0, 0xFFFF, 4, 2, {285, 286}},
        {"RAID physical disk page 0", 0x0A, 0, 0, 0xFF, 7, 1, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        uint16_t end = 0;
        EXPECT_EQ(Walk(*e, 0, c.type, c.number, c.ext, c.start, c.keyAt, c.keyBytes, end), c.expected) << c.name;
        EXPECT_EQ(end, 0x0022) << c.name;
    }
    uint16_t end = 0;
    // Adapter 1 has its own topology, with handles 9 to 12 in the same page kind.
    EXPECT_EQ(Walk(*e, 1, kX, 0, 0x12, 0xFFFF, 24, 2, end), (std::vector<uint32_t>{9, 10, 11, 12}));
    EXPECT_EQ(end, 0x0022);
}

TEST_F(ConfigPages, ByHandleFormsAnswerOnlyForTheirOwnKindOfObject) {
    EXPECT_EQ(ReadPage(*e, 0, kX, 0, 0x12, 0x20000000 | 15).iocStatus, 0);
    // A volume handle is not a SAS device: the scan relies on this answer.
    EXPECT_EQ(ReadPage(*e, 0, kX, 0, 0x12, 0x20000000 | 286).iocStatus, 0x0022);
    EXPECT_EQ(ReadPage(*e, 0, 0x08, 1, 0, 0x10000000 | 286).iocStatus, 0);
    EXPECT_EQ(ReadPage(*e, 0, 0x0A, 0, 0, 0x20000000 | 13).page[80], 4);  // hot spare by device handle
    EXPECT_EQ(ReadPage(*e, 0, kX, 0, 0x12, 0x30000000 | 15).iocStatus, 0x0022);  // no such address form
}

TEST_F(ConfigPages, PagesCarryTheFieldsOfTheTopology) {
    PageRead dev = ReadPage(*e, 0, kX, 0, 0x12, 0x20000000 | 18);  // SATA drive in bay 7
    ASSERT_EQ(dev.page.size(), 56u);
    EXPECT_EQ(Get16(dev.page, 8), 7);
    EXPECT_EQ(Get16(dev.page, 10), 2);
    EXPECT_EQ(Get32(dev.page, 28) & 0x0480, 0x0080u);

    PageRead vol = ReadPage(*e, 0, 0x08, 0, 0, 0x10000000 | 286);
    // 40 bytes of header plus 4 per member; byte 7 and byte 36 both read 2 here.
    ASSERT_EQ(vol.page.size(), 48u);  // 40 + 4 per member
    EXPECT_EQ(vol.page[6], 5);
    EXPECT_EQ(vol.page[7], 2);
    EXPECT_EQ(vol.page[36], 2);
    EXPECT_EQ(vol.page[41], 1);  // maps 1 and 2 for RAID1
    EXPECT_EQ(vol.page[45], 2);
    PageRead name = ReadPage(*e, 0, 0x08, 1, 0, 0x10000000 | 286);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&name.page[32])), "Boot_Mirror");

    PageRead config = ReadPage(*e, 0, kX, 0, 0x16, 0x20000000);
    EXPECT_EQ(config.page[8], 1);   // hot spares
    EXPECT_EQ(config.page[9], 2);   // physical disks of the active configuration
    EXPECT_EQ(config.page[10], 1);  // the foreign volume is not active
    // The page grows by 8 bytes for each element counted at byte 44.
    EXPECT_EQ(config.page.size(), 48u + 8 * config.page[44]);

    PageRead ioc6 = ReadPage(*e, 0, 0x01, 6, 0, 0);
    EXPECT_EQ(Get32(ioc6.page, 4) & 0x1E, 0x1Eu);
    PageRead ioc6it = ReadPage(*e, 1, 0x01, 6, 0, 0);
    EXPECT_EQ(Get32(ioc6it.page, 4) & 0x1E, 0u);  // initiator firmware: no RAID level

    PageRead log = ReadPage(*e, 0, kX, 0, 0x14, 0);
    EXPECT_EQ(Get16(log.page, 16), 4);
    // 20 bytes plus 48 per entry, with the entry count of 4 at byte 16.
    EXPECT_EQ(log.page.size(), 20u + 48 * 4);

    PageRead bios = ReadPage(*e, 0, 0x02, 2, 0, 0);
    EXPECT_EQ(bios.page[28], 5);
    // The 64-bit value at bios byte 32 has to match the one at byte 48 of the volume name page of
    // 286.
    EXPECT_EQ(Get64(bios.page, 32), Get64(name.page, 48));
    EXPECT_EQ(bios.page[56], 6);
    EXPECT_EQ(Get16(bios.page, 76), 3);
}

TEST_F(ConfigPages, ManufacturingPagesCarryAttributesInTheTypeByte) {
    Request header;
    // The header request for manufacturing page 10; the returned type byte at frame offset 23
    // carries the attribute bits.
    header.frame = ConfigFrame(0, 0x09, 10, 0, 0);
    Reply r = e->Issue(0, header);
    EXPECT_EQ(StatusOf(r), 0);
    EXPECT_EQ(r.frame[23], 0x29);  // persistent manufacturing page
    // The header as returned (attribute bits included) reads the page.
    EXPECT_EQ(ReadPage(*e, 0, 0x09, 10, 0, 0).page.size(), 104u);
    PageRead mfg0 = ReadPage(*e, 0, 0x09, 0, 0, 0, 6);
    EXPECT_EQ(mfg0.page[3], 0x39);
    EXPECT_EQ(WritePage(*e, 0, mfg0.page, 4), 0x0020);  // read-only even in NVRAM

    // A persistent page changes only as an NVRAM write, which also applies at once.
    Bytes mfg10 = ReadPage(*e, 0, 0x09, 10, 0, 0, 6).page;
    // Flipping a single bit makes the change visible in every later read.
    mfg10[12] ^= 0x02;
    EXPECT_EQ(WritePage(*e, 0, mfg10, 2), 0x0020);
    // Read with action 1: the rejected current-only write left byte 12 unchanged.
    EXPECT_NE(ReadPage(*e, 0, 0x09, 10, 0, 0, 1).page[12], mfg10[12]);
    EXPECT_EQ(WritePage(*e, 0, mfg10, 4), 0);
    EXPECT_EQ(ReadPage(*e, 0, 0x09, 10, 0, 0, 6).page[12], mfg10[12]);
    EXPECT_EQ(ReadPage(*e, 0, 0x09, 10, 0, 0, 1).page[12], mfg10[12]);
}

TEST_F(ConfigPages, CurrentOnlyWriteLeavesNvramAndDefaultsAlone) {
    PageRead bios = ReadPage(*e, 0, 0x02, 2, 0, 0);
    Bytes changed = bios.page;
    // Byte 28 and bytes 32 to 55 are cleared together; in the defaults read at action 5 byte 28 is
    // 0.
    changed[28] = 0;
    for (int i = 32; i < 56; ++i) changed[i] = 0;
    ASSERT_EQ(WritePage(*e, 0, changed, 2), 0);
    EXPECT_EQ(ReadPage(*e, 0, 0x02, 2, 0, 0, 1).page[28], 0);
    EXPECT_EQ(ReadPage(*e, 0, 0x02, 2, 0, 0, 6).page[28], 5);  // NVRAM still holds the boot volume
    EXPECT_EQ(ReadPage(*e, 0, 0x02, 2, 0, 0, 5).page[28], 0);  // factory default: no boot device

    changed[56] = 0;
    ASSERT_EQ(WritePage(*e, 0, changed, 4), 0);  // an NVRAM write takes effect at once too
    EXPECT_EQ(ReadPage(*e, 0, 0x02, 2, 0, 0, 1).page[56], 0);
    EXPECT_EQ(ReadPage(*e, 0, 0x02, 2, 0, 0, 6).page[56], 0);
}

TEST_F(ConfigPages, WritesChangeOnlyWhatTheFirmwareLetsChange) {
    PageRead ioc1 = ReadPage(*e, 0, 0x01, 1, 0, 0);
    Bytes w = ioc1.page;
    // Byte 13 is changed along with byte 4, and after the write only byte 4 has taken the new
    // value.
    w[13] = 0x22;  // the PCI slot is the firmware's, not a setting
    w[4] = 0x33;
    ASSERT_EQ(WritePage(*e, 0, w, 2), 0);
    PageRead after = ReadPage(*e, 0, 0x01, 1, 0, 0);
    EXPECT_EQ(after.page[13], ioc1.page[13]);
    EXPECT_EQ(after.page[4], 0x33);

    PageRead ioc6 = ReadPage(*e, 0, 0x01, 6, 0, 0);
    // Both pages are read-only and give 0x0020; the device page write needs the handle address as
    // well.
    EXPECT_EQ(WritePage(*e, 0, ioc6.page, 2), 0x0020);
    PageRead dev = ReadPage(*e, 0, kX, 0, 0x12, 0x20000000 | 15);
    EXPECT_EQ(WritePage(*e, 0, dev.page, 2, 0x20000000 | 15), 0x0020);

    // The first 8 bytes of a valid page are refused with 0x0023.
    Bytes shortPage(ioc1.page.begin(), ioc1.page.begin() + 8);
    EXPECT_EQ(WritePage(*e, 0, shortPage, 2), 0x0023);

    // The log can be cleared but not made up.
    PageRead log = ReadPage(*e, 0, kX, 0, 0x14, 0);
    Bytes more = log.page;
    // Raising the entry count at byte 16 from 4 to 9 is refused, while 0 clears the log.
    Put16(more, 16, 9);
    EXPECT_EQ(WritePage(*e, 0, more, 2), 0x0023);
    Put16(more, 16, 0);
    EXPECT_EQ(WritePage(*e, 0, more, 2), 0);
    EXPECT_EQ(Get16(ReadPage(*e, 0, kX, 0, 0x14, 0).page, 16), 0);
}

TEST_F(ConfigPages, ErrorStatusesForUnknownActionsTypesAndPages) {
    struct Case {
        const char* name;
        Bytes frame;
        uint16_t status;
    };
    const Case cases[] = {
        {"action 7", ConfigFrame(7, 0x01, 6, 0, 0), 0x0020},
        {"page type 0x05", ConfigFrame(0, 0x05, 0, 0, 0), 0x0021},
        {"extended type 0x19", ConfigFrame(0, kX, 0, 0x19, 0), 0x0021},
        {"extended type 0", ConfigFrame(0, kX, 0, 0, 0), 0x0021},
        {"IOC page 9", ConfigFrame(0, 0x01, 9, 0, 0), 0x0022},
        {"NVRAM of a derived page", ConfigFrame(6, kX, 0, 0x12, 0x2000000A), 0x0022},
        {"settings page at an address", ConfigFrame(1, 0x01, 6, 0, 5), 0x0022},
    };
    for (const auto& c : cases) {
        Request r;
        r.frame = c.frame;
        // Room for a reply's data, so each row's status comes from the request itself.
        r.dataInCapacity = 256;
        EXPECT_EQ(StatusOf(e->Issue(0, r)), c.status) << c.name;
    }
    // RAID pages do not exist on initiator firmware.
    EXPECT_EQ(ReadPage(*e, 1, 0x08, 0, 0, 0xFFFF).iocStatus, 0x0022);
    EXPECT_EQ(ReadPage(*e, 1, kX, 0, 0x16, 0x20000000).iocStatus, 0x0022);
}

TEST(EmulatorFrames, MalformedFramesGetAnErrorReplyNeverACrash) {
    auto e = Emulator::FromDefaultTopology();
    Request truncated;
    truncated.frame = Bytes(20, 0);
    // A 20-byte frame with function 0x04 is too short for that function and gets 0x0007.
    truncated.frame[3] = 0x04;
    EXPECT_EQ(StatusOf(e->Issue(0, truncated)), 0x0007);
    Request unknown;
    unknown.frame = Bytes(12, 0);
    unknown.frame[3] = 0x7E;
    Reply r = e->Issue(0, unknown);
    EXPECT_EQ(StatusOf(r), 0x0001);
    // The unknown function byte is copied back into the reply at offset 3.
    EXPECT_EQ(r.frame[3], 0x7E);
    Request tiny;
    tiny.frame = Bytes(2, 0xFF);
    EXPECT_EQ(StatusOf(e->Issue(0, tiny)), 0x0007);

    // Random frames of every length for every function: each gets a reply
    // no longer than its capacity allows.
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run sends the same 4000
    // requests.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const uint8_t functions[] = {0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x12, 0x15, 0x16, 0x18, 0x1C};
    for (int i = 0; i < 4000; ++i) {
        Request q;
        // Frame lengths from 0 to 128 bytes, the zero and 1- to 3-byte frames included.
        q.frame.resize(next() % 129);
        // Each byte takes bits 16 to 23 of the generator output.
        for (auto& b : q.frame) b = static_cast<uint8_t>(next() >> 16);
        // Forcing a known function byte makes most requests reach a handler instead of the
        // unknown-function reply.
        if (q.frame.size() > 3) q.frame[3] = functions[next() % sizeof functions];
        // About half the frames get byte 0 set to a value from 0 to 7.
        if (q.frame.size() > 1 && next() % 2) q.frame[0] = static_cast<uint8_t>(next() % 8);
        q.dataOut.resize(next() % 200);
        q.dataInCapacity = next() % 600;
        q.senseCapacity = next() % 64;
        // The adapter is 0 or 1, so both topologies are exercised.
        Reply rr = e->Issue(next() % 2, q);
        // Only the sizes of the data and sense parts of each reply are checked against the
        // capacities asked for; statuses are not.
        ASSERT_LE(rr.dataIn.size(), q.dataInCapacity);
        ASSERT_LE(rr.sense.size(), q.senseCapacity);
    }
}

}  // namespace
