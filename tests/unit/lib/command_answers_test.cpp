// One command's answers: what is read once is not asked again until the
// command ends or something other than a read goes to the controller.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/lib/emu_fixture.h"

namespace {

using libtest::g_counter;

constexpr uint8_t kFunctionConfig = 0x04;

// Two volumes whose RAID volume page 0 differ in length (two and three members).
const char* const kTwoVolumes = R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
    "pci": {"deviceId": "0x0C21", "bus": 3},
    "enclosures": [{"handle": 2, "slots": 8, "firstSlot": 0}],
    "devices": [{"handle": 11, "enclosure": 2, "slot": 0, "phy": 0, "blocks": 2344225968},
                {"handle": 12, "enclosure": 2, "slot": 1, "phy": 1, "blocks": 2344225968},
                {"handle": 13, "enclosure": 2, "slot": 2, "phy": 2, "blocks": 2344225968},
                {"handle": 14, "enclosure": 2, "slot": 3, "phy": 3, "blocks": 2344225968},
                {"handle": 15, "enclosure": 2, "slot": 4, "phy": 4, "blocks": 2344225968}],
    "physDisks": [{"number": 0, "handle": 11, "state": "OPTIMAL"}, {"number": 1, "handle": 12, "state": "OPTIMAL"},
                  {"number": 2, "handle": 13, "state": "OPTIMAL"}, {"number": 3, "handle": 14, "state": "OPTIMAL"},
                  {"number": 4, "handle": 15, "state": "OPTIMAL"}],
    "volumes": [{"handle": 300, "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x21",
                 "members": [{"physDisk": 0, "map": 1}, {"physDisk": 1, "map": 2}]},
                {"handle": 301, "type": "RAID1E", "state": "OPTIMAL", "statusFlags": "0x21",
                 "members": [{"physDisk": 2, "map": 0}, {"physDisk": 3, "map": 0}, {"physDisk": 4, "map": 0}]}]}]})";

class CommandAnswersTest : public libtest::EmulatedLibraryTest {
protected:
    void TearDown() override {
        QvsLib2EndCommand();
        EmulatedLibraryTest::TearDown();
    }
    // Config requests a read of the whole page sends, and what it read.
    size_t ReadCounted(uint8_t type, uint8_t number, uint8_t ext, uint32_t address, std::vector<uint8_t>& page,
                       QvsLib2Status* status = nullptr) {
        g_counter.functions.clear();
        page.assign(512, 0);
        uint32_t size = static_cast<uint32_t>(page.size());
        const QvsLib2Status s = QvsLib2ReadConfigPage(&key_, address, type, number, ext, kPageModeCurrent, page.data(), &size);
        if (status != nullptr) *status = s;
        page.resize(s == kQvsOk ? size : 0);
        return g_counter.Count(kFunctionConfig);
    }
    uint32_t key_ = 0;
};

TEST_F(CommandAnswersTest, APageIsAskedOnceAndItsHeaderOncePerPageType) {
    Start();
    key_ = AdapterKey(0);
    ASSERT_EQ(QvsLib2BeginCommand(), kQvsOk);
    std::vector<uint8_t> first, again, other;
    EXPECT_EQ(ReadCounted(0x0F, 0, 0x12, 0xFFFF, first), 2u);  // header and read
    EXPECT_EQ(ReadCounted(0x0F, 0, 0x12, 0xFFFF, again), 0u);
    EXPECT_EQ(again, first);
    // The walk's page is the by-handle page of the device it found.
    const uint16_t handle = wire::Get16(first.data(), 24);
    EXPECT_EQ(ReadCounted(0x0F, 0, 0x12, 0x20000000u | handle, other), 0u);
    EXPECT_EQ(other, first);
    // The next device: the page type's header is known, only the read goes.
    EXPECT_EQ(ReadCounted(0x0F, 0, 0x12, handle, other), 1u);
    EXPECT_NE(wire::Get16(other.data(), 24), handle);

    ASSERT_EQ(QvsLib2EndCommand(), kQvsOk);
    EXPECT_EQ(ReadCounted(0x0F, 0, 0x12, 0xFFFF, again), 2u);
    EXPECT_EQ(ReadCounted(0x0F, 0, 0x12, 0xFFFF, again), 2u);  // nothing kept outside a command
}

TEST_F(CommandAnswersTest, ALongerPageThanTheKnownHeaderIsReadAgainInFull) {
    Start(kTwoVolumes);
    key_ = AdapterKey(0);
    std::vector<uint8_t> shorter, longer, plain;
    ASSERT_EQ(ReadCounted(0x08, 0, 0, 0x10000000u | 301, plain), 2u);  // outside a command
    ASSERT_EQ(QvsLib2BeginCommand(), kQvsOk);
    ASSERT_EQ(ReadCounted(0x08, 0, 0, 0x10000000u | 300, shorter), 2u);
    // Read with the two-member length first; the reply's header asks for more.
    EXPECT_EQ(ReadCounted(0x08, 0, 0, 0x10000000u | 301, longer), 2u);
    EXPECT_GT(longer.size(), shorter.size());
    EXPECT_EQ(longer, plain);
}

TEST_F(CommandAnswersTest, ARefusalIsKeptWithItsLastStatus) {
    Start();
    key_ = AdapterKey(0);
    ASSERT_EQ(QvsLib2BeginCommand(), kQvsOk);
    std::vector<uint8_t> page;
    QvsLib2Status status = kQvsOk;
    EXPECT_EQ(ReadCounted(0x08, 0, 0, 0x10000000u | 0x1234, page, &status), 1u);
    EXPECT_EQ(status, kQvsConfigNoSuchPage);
    EXPECT_EQ(ReadCounted(0x01, 1, 0, 0, page, &status), 2u);
    QvsLib2LastStatus last{};
    QvsLib2GetLastStatus(&last);
    EXPECT_EQ(last.iocStatus, 0);

    EXPECT_EQ(ReadCounted(0x08, 0, 0, 0x10000000u | 0x1234, page, &status), 0u);
    EXPECT_EQ(status, kQvsConfigNoSuchPage);
    QvsLib2GetLastStatus(&last);
    EXPECT_EQ(last.iocStatus, iocstatus::kConfigInvalidPage);
}

TEST_F(CommandAnswersTest, AWriteDropsWhatWasKept) {
    Start();
    key_ = AdapterKey(0);
    ASSERT_EQ(QvsLib2BeginCommand(), kQvsOk);
    std::vector<uint8_t> before, after;
    ASSERT_EQ(ReadCounted(0x01, 1, 0, 0, before), 2u);
    std::vector<uint8_t> written = before;
    written[4] ^= 0x5A;
    uint32_t size = static_cast<uint32_t>(written.size());
    ASSERT_EQ(QvsLib2WriteConfigPage(&key_, 0, 0x01, 1, 0, kPageModeCurrent, written.data(), &size), kQvsOk);
    EXPECT_EQ(ReadCounted(0x01, 1, 0, 0, after), 2u);
    EXPECT_EQ(after, written);
}

TEST_F(CommandAnswersTest, OnlyReadsKeepTheAnswers) {
    Start();
    key_ = AdapterKey(0);
    ASSERT_EQ(QvsLib2BeginCommand(), kQvsOk);
    std::vector<uint8_t> page;
    ASSERT_EQ(ReadCounted(0x01, 1, 0, 0, page), 2u);
    uint8_t facts[68] = {};
    uint32_t factsSize = sizeof facts;
    ASSERT_EQ(QvsLib2GetIocFacts(&key_, facts, &factsSize, nullptr), kQvsOk);
    EXPECT_EQ(ReadCounted(0x01, 1, 0, 0, page), 0u);  // the facts only ask

    // A request of the caller's own may change anything.
    uint8_t frame[12] = {};
    uint8_t reply[28] = {};
    wire::Put8(frame, 3, 0x06);  // port enable
    QvsLib2Request r{};
    r.size = sizeof r;
    r.adapterKey = key_;
    r.requestLength = sizeof frame;
    r.requestFrame = frame;
    r.replyCapacity = sizeof reply;
    r.reply = reply;
    ASSERT_EQ(QvsLib2IssueRequest(&r), kQvsOk);
    EXPECT_EQ(ReadCounted(0x01, 1, 0, 0, page), 2u);
}

}  // namespace
