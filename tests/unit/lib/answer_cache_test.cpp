// A drive's identity read is kept as the drive's retries left it: a second
// reader in the command asks nothing, whether the first got its answer at
// once, after a check condition, or never got past one.
#include <gtest/gtest.h>

#include <vector>

#include "lib/scsi_passthrough.h"
#include "tests/unit/lib/fake_transport.h"

namespace {

using fake::g_script;

std::vector<uint8_t> ScsiReply(uint8_t scsiStatus) {
    std::vector<uint8_t> reply(52, 0);
    reply[12] = scsiStatus;
    return reply;
}

struct RetryCase {
    const char* name;
    std::vector<uint8_t> scsiStatuses;  // one per attempt the drive answers
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class IdentityReadTest : public fake::FakeTransportTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(IdentityReadTest, IsAskedOncePerCommand) {
    const RetryCase& c = GetParam();
    for (uint8_t s : c.scsiStatuses) g_script.replies.push_back(ScsiReply(s));
    g_script.reply = ScsiReply(0);
    AdapterObject& adapter = *g_library->adapters;
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t data[36] = {};

    ASSERT_EQ(QvsLib2BeginCommand(), kQvsOk);
    int before = g_script.requests;
    EXPECT_EQ(ScsiRead(adapter, false, 9, 0, inquiry, sizeof inquiry, data, sizeof data), kQvsOk);
    EXPECT_EQ(g_script.requests - before, static_cast<int>(c.scsiStatuses.size()));
    before = g_script.requests;
    EXPECT_EQ(ScsiRead(adapter, false, 9, 0, inquiry, sizeof inquiry, data, sizeof data), kQvsOk);
    EXPECT_EQ(g_script.requests - before, 0);
    // Another drive's is its own question.
    EXPECT_EQ(ScsiRead(adapter, false, 10, 0, inquiry, sizeof inquiry, data, sizeof data), kQvsOk);
    EXPECT_EQ(g_script.requests - before, 1);
    QvsLib2EndCommand();
}

INSTANTIATE_TEST_SUITE_P(Attempts, IdentityReadTest,
                         ::testing::Values(RetryCase{"AnsweredAtOnce", {0}},
                                           RetryCase{"AnsweredAfterACheckCondition", {2, 0}},
                                           RetryCase{"CheckConditionEveryTime", {2, 2, 2}}),
                         [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

}  // namespace
