// The Linux driver face: records decoded from the driver's own layout, and
// the checks a driver makes before anything reaches the firmware.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <functional>

#include "emu/layouts/wire.h"
#include "tests/unit/emu/emu_test_util.h"

namespace {

using namespace emu;
using namespace emutest;

constexpr unsigned long kAdapterInfo = 0xC05C4C11UL;
constexpr unsigned long kCommand = 0xC0484C14UL;
constexpr unsigned long kMapping = 0xC0184C1FUL;
const std::string kNode = "/dev/qvs3ctl";

TEST(DriverFace, AdapterInformationCarriesThePciIdentity) {
    auto e = Emulator::FromDefaultTopology();
    // The record is 92 bytes, with its own size at offset 8 and the IOC number at offset 0, which
    // stays 0 here.
    Bytes rec(92, 0);
    Put32(rec, 8, 92);
    ASSERT_EQ(e->Ioctl(kNode, kAdapterInfo, rec.data()), 0);
    EXPECT_EQ(Get32(rec, 20), 0x0C21u);
    EXPECT_EQ(Get32(rec, 28), 0x3101u);
    EXPECT_EQ(Get32(rec, 32), 0xF0C1u);
    EXPECT_EQ(Get32(rec, 40), 0x11000300u);
    EXPECT_EQ(Get32(rec, 84), 0x300u);  // bus 3, device 0, function 0
    // IOC 1 answers with its own identity; IOC 2 and a different node name both fail with -ENODEV.
    Put32(rec, 0, 1);
    ASSERT_EQ(e->Ioctl(kNode, kAdapterInfo, rec.data()), 0);
    EXPECT_EQ(Get32(rec, 20), 0x0C41u);
    Put32(rec, 0, 2);
    EXPECT_EQ(e->Ioctl(kNode, kAdapterInfo, rec.data()), -ENODEV);
    Put32(rec, 0, 0);
    EXPECT_EQ(e->Ioctl("/dev/qvs2ctl", kAdapterInfo, rec.data()), -ENODEV);
}

// The ioctl itself succeeds; the SCSI outcome travels in the record, with CHECK CONDITION in reply
// byte 12 and fixed-format sense data starting with 0x70.
TEST(DriverFace, CommandCarriesFrameReplyDataAndSense) {
    auto e = Emulator::FromDefaultTopology();
    Command c(0, ScsiFrame(0x00, 14, {0x3B, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 16), 16);
    ASSERT_EQ(e->Ioctl(kNode, kCommand, c.record.data()), 0);
    EXPECT_EQ(c.reply[3], 0x00);
    EXPECT_EQ(c.reply[12], 0x02);
    EXPECT_EQ(c.sense[0], 0x70);
    EXPECT_EQ(c.sense[12], 0x20);

    // A header request returns the page length in 4-byte words in reply byte 21: 112 bytes give
    // 28, the values the unmapped-page read below uses.
    Command page(0, ConfigFrame(0, 0x02, 2, 0, 0));
    ASSERT_EQ(e->Ioctl(kNode, kCommand, page.record.data()), 0);
    EXPECT_EQ(page.reply[21], 112 / 4);
}

// Each case builds a valid INQUIRY command and then spoils one field of its record; the ioctl must
// return the negated errno.
TEST(DriverFace, RecordsAreCheckedLikeADriverDoes) {
    auto e = Emulator::FromDefaultTopology();
    struct Case {
        const char* name;
        unsigned long request;
        std::function<void(Command&)> spoil;
        int error;
    };
    const Case cases[] = {
        {"null reply buffer with a capacity", kCommand, [](Command& c) { Put64(c.record, 16, 0); }, EFAULT},
        {"null data-in buffer with a length", kCommand, [](Command& c) { Put64(c.record, 24, 0); }, EFAULT},
        {"wild data-out pointer", kCommand, [](Command& c) { Put64(c.record, 32, 16); Put32(c.record, 56, 4); }, EFAULT},
        {"frame length 0", kCommand, [](Command& c) { Put32(c.record, 64, 0); }, EINVAL},
        {"frame longer than an IOC frame", kCommand, [](Command& c) { Put32(c.record, 64, 40); }, EINVAL},
        {"header size too small", kCommand, [](Command& c) { Put32(c.record, 8, 56); }, EINVAL},
        {"no adapter at the IOC number", kCommand, [](Command& c) { Put32(c.record, 0, 7); }, ENODEV},
        {"32-bit request number", 0xC0384C14UL, [](Command&) {}, ENOTTY},
        {"unknown request", 0xC0104C99UL, [](Command&) {}, ENOTTY},
    };
    // A fresh command for each case keeps earlier spoils from piling up.
    for (const auto& c : cases) {
        Command cmd(0, ScsiFrame(0x00, 14, {0x12, 0, 0, 0, 0xFF, 0}, 255), 255);
        c.spoil(cmd);
        EXPECT_EQ(e->Ioctl(kNode, c.request, cmd.record.data()), -c.error) << c.name;
    }
    // A null record and a small wild pointer must fail with -EFAULT before the record is read.
    EXPECT_EQ(e->Ioctl(kNode, kCommand, nullptr), -EFAULT);
    EXPECT_EQ(e->Ioctl(kNode, kAdapterInfo, reinterpret_cast<void*>(8)), -EFAULT);

    // A data-in buffer that ends on an unmapped page is refused before the
    // firmware runs, so nothing changes.
    long pageSize = sysconf(_SC_PAGESIZE);
    // Two pages are mapped and the second is unmapped, so a 112-byte buffer placed 16 bytes before
    // the end of the first page runs into unmapped memory.
    auto* area = static_cast<uint8_t*>(
        mmap(nullptr, static_cast<size_t>(pageSize) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    munmap(area + pageSize, static_cast<size_t>(pageSize));
    Command read(0, ConfigFrame(1, 0x02, 2, 0, 0, 4, 28), 112);
    Put64(read.record, 24, reinterpret_cast<uintptr_t>(area + pageSize - 16));
    EXPECT_EQ(e->Ioctl(kNode, kCommand, read.record.data()), -EFAULT);
    munmap(area, static_cast<size_t>(pageSize));
}

// The mapping record is 24 bytes: size at 8, target at 12, bus at 16 and handle at 20. All-ones
// bus and target ask for the location of a handle, and handle 0xFFFF with a bus and target asks
// for the handle.
TEST(DriverFace, MappingTranslatesBothWaysAndRefusesAmbiguousQuestions) {
    auto e = Emulator::FromDefaultTopology();
    auto map = [&](uint32_t bus, uint32_t target, uint16_t handle, Bytes& rec) {
        rec.assign(24, 0);
        Put32(rec, 8, 24);
        Put32(rec, 12, target);
        Put32(rec, 16, bus);
        Put16(rec, 20, handle);
        return e->Ioctl(kNode, kMapping, rec.data());
    };
    Bytes rec;
    // Volume 286 maps to bus 1, and mapping that location back must return 286.
    ASSERT_EQ(map(0xFFFFFFFF, 0xFFFFFFFF, 286, rec), 0);
    uint32_t bus = Get32(rec, 16), target = Get32(rec, 12);
    EXPECT_EQ(bus, 1u);
    ASSERT_EQ(map(bus, target, 0xFFFF, rec), 0);
    EXPECT_EQ(Get16(rec, 20), 286);
    ASSERT_EQ(map(0xFFFFFFFF, 0xFFFFFFFF, 11, rec), 0);  // members keep a driver target
    EXPECT_EQ(map(0xFFFFFFFF, 0xFFFFFFFF, 285, rec), -ENXIO);  // inactive volume
    // A question that gives neither side, or gives both, is ambiguous and fails with -EINVAL.
    EXPECT_EQ(map(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, rec), -EINVAL);
    EXPECT_EQ(map(0, 0, 14, rec), -EINVAL);
}

}  // namespace
