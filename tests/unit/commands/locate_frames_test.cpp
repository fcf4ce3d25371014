// The enclosure processor frames LOCATE builds itself, checked byte by byte
// against a stand-in transport, including a processor that reports the
// identify request back in the slot status it reads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commands/controller.h"
#include "commands/locate.h"
#include "tests/unit/lib/fake_transport.h"

namespace {

struct Sent {
    std::vector<uint8_t> frame;
    QvsLib2Request descriptor;
};

std::vector<Sent> g_sent;
uint32_t g_slotStatus = 0;  // what the processor reports for a read

QvsLib2Status Capture(const TransportAdapter&, QvsLib2Request& r) {
    const auto* frame = static_cast<const uint8_t*>(r.requestFrame);
    g_sent.push_back({std::vector<uint8_t>(frame, frame + r.requestLength), r});
    std::memset(r.reply, 0, r.replyCapacity);
    auto* reply = static_cast<uint8_t*>(r.reply);
    reply[2] = static_cast<uint8_t>(r.replyCapacity / 4);  // the whole reply
    reply[3] = frame[3];
    if (frame[4] == 1 && r.replyCapacity >= 24) wire::Put32(reply, 20, g_slotStatus);
    return kQvsOk;
}

const QvsLib2Transport kCapture = {Capture, fake::Map};

// The fake adapter is discovered first; from then on every request is
// captured and answered as an enclosure processor would.
class LocateFrames : public fake::FakeTransportTest {
protected:
    void SetUp() override {
        FakeTransportTest::SetUp();
        g_transport = &kCapture;
        controller_.adapter.adapterKey = adapterKey_;
        g_sent.clear();
    }

    Controller controller_{};
};

void ExpectSepFrame(const Sent& s, uint8_t action, uint32_t slotStatus, uint16_t slot, uint16_t enclosure) {
    ASSERT_EQ(s.frame.size(), 32u);
    std::vector<uint8_t> expected(32, 0);
    expected[3] = 0x18;
    expected[4] = action;
    expected[5] = 0x01;
    for (int i = 0; i < 4; ++i) expected[12 + i] = static_cast<uint8_t>(slotStatus >> (8 * i));
    expected[28] = static_cast<uint8_t>(slot);
    expected[29] = static_cast<uint8_t>(slot >> 8);
    expected[30] = static_cast<uint8_t>(enclosure);
    expected[31] = static_cast<uint8_t>(enclosure >> 8);
    EXPECT_EQ(s.frame, expected);
    EXPECT_EQ(s.descriptor.size, sizeof(QvsLib2Request));
    EXPECT_EQ(s.descriptor.signature, 0x392A8C9Fu);
    EXPECT_EQ(s.descriptor.replyCapacity, 32u);
    EXPECT_EQ(s.descriptor.dataOutLength, 0u);
    EXPECT_EQ(s.descriptor.dataInLength, 0u);
    EXPECT_EQ(s.descriptor.timeoutSeconds, 0u);
    EXPECT_EQ(s.descriptor.frameLength, 0u);
}

TEST_F(LocateFrames, OnReadsThenWritesTheStatusWithIdentifySet) {
    g_slotStatus = 0x00000201;
    ASSERT_EQ(SetSlotIdentify(&controller_, 0x10002, 0x0103, 1), 1);
    ASSERT_EQ(g_sent.size(), 2u);
    ExpectSepFrame(g_sent[0], 1, 0, 0x0103, 0x0002);
    ExpectSepFrame(g_sent[1], 0, 0x00020201, 0x0103, 0x0002);
}

// A processor that reports the identify request in what it reads would keep
// the indicator lit if OFF wrote the status back as read.
TEST_F(LocateFrames, OffClearsTheIdentifyRequestAndKeepsTheRest) {
    g_slotStatus = 0x80020201;
    ASSERT_EQ(SetSlotIdentify(&controller_, 2, 5, 0), 1);
    ASSERT_EQ(g_sent.size(), 2u);
    ExpectSepFrame(g_sent[1], 0, 0x80000201, 5, 2);
}

}  // namespace
