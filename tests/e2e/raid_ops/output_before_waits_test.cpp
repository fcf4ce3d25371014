// What a run prints before it waits reaches a pipe before the wait, not when
// the run ends: a log taken through `| tee` is complete up to the wait, and a
// run interrupted while it waits has lost nothing it said.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/raid_ops/raid_ops_fixture.h"

namespace {

using namespace raidops;
using testsupport::EmulatedMachine;
using testsupport::EnvChange;

struct Case {
    const char* name;
    bool deletionUnanswered;  // the firmware keeps the RAID action until its timeout (scaled below)
    std::vector<std::string> args;
    std::vector<EnvChange> env;
    std::string before;  // the text that must arrive while the run still waits
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"LocateWait", false, {"0", "locate", "2:3", "on", "wait", "4"}, {},
     "QUILLARC: LOCATE command completed successfully.\n"},
    {"SlowDeletion", true, {"0", "deletevolume", "300", "noprompt"}, {{"QUILLARC_EMU_TIME_SCALE", "0.05"}},
     "Please wait, may take up to a minute...\n"},
};

class OutputBeforeWaits : public testing::TestWithParam<Case> {};

// Reads from fd until text has arrived or the deadline passed; what was read.
std::string ReadUntil(int fd, const std::string& text, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string got;
    while (got.find(text) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char block[4096];
        const ssize_t n = read(fd, block, sizeof block);
        if (n <= 0) break;
        got.append(block, static_cast<size_t>(n));
    }
    return got;
}

TEST_P(OutputBeforeWaits, ReachThePipeWhileTheRunWaits) {
    const Case& c = GetParam();
    if (testsupport::ProgramUnderTest() != "linux") {
        // The DOS program prints through the same stream code as this one.
        GTEST_SKIP() << "the stand-in machines' clocks pass every wait at once";
    }
    json topology = BaseTopology();
    if (c.deletionUnanswered) Adapter0(topology)["faults"] = json::array({{{"function", 21}, {"noReply", true}}});
    EmulatedMachine machine(topology.dump());
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t pid = machine.Start(c.args, c.env, pipeFds[1]);
    close(pipeFds[1]);
    ASSERT_GT(pid, 0);
    const std::string got = ReadUntil(pipeFds[0], c.before, std::chrono::seconds(30));
    const auto arrived = std::chrono::steady_clock::now();
    ReadUntil(pipeFds[0], "\x01", std::chrono::seconds(60));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double waitedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - arrived).count();
    EXPECT_NE(got.find(c.before), std::string::npos) << got;
    // Both waits last three seconds or more; output held back until the run
    // ends arrives a few milliseconds before it.
    EXPECT_GE(waitedAfter, 2.0) << "the text came only when the run ended:\n" << got;
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputBeforeWaits, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
