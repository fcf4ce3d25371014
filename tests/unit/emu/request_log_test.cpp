// The request log: one line per request the firmware takes, named by kind,
// with the latency model's cost; and the model's setting.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "emu/firmware/request_log.h"
#include "emu/persist/model_json.h"
#include "tests/support/emu_run.h"
#include "tests/unit/emu/emu_test_util.h"

namespace {

using emu::LatencyModel;
using emu::LatencySetting;

// Checks two things: that the latency-setting text parses into per-kind microsecond costs, and
// that the request log writes one line for each request the firmware takes. Each line gives the
// adapter index, the request kind, what was asked and the cost the model assigns. Config pages and
// the compatibility-check action use the config cost, SCSI IO uses the drive cost, and volume
// creation uses the raid cost. A request replayed internally because of a truncating fault rule
// still logs once per host request.
struct LatencyCase {
    const char* text;
    bool valid;
    LatencyModel expected;
};

TEST(RequestLog, LatencySettings) {
    // Keys may come in any order and a missing key stays 0, so "raid=5,config=1" gives {1, 0, 5}.
    // Text is rejected when it has no '=', an empty or negative value, a unit suffix, an unknown
    // key or a trailing comma.
    const LatencyCase cases[] = {
        {"", true, {0, 0, 0}},
        {"config=300", true, {300, 0, 0}},
        {"config=300,drive=1500,raid=20000", true, {300, 1500, 20000}},
        {"raid=5,config=1", true, {1, 0, 5}},
        {"config", false, {}},
        {"config=", false, {}},
        {"config=-1", false, {}},
        {"config=3ms", false, {}},
        {"disk=3", false, {}},
        {"config=300,", false, {}},
    };
    for (const auto& c : cases) {
        if (!c.valid) {
            // Malformed text is reported as a TopologyError, the same exception type that topology
            // parsing uses.
            EXPECT_THROW(LatencySetting(c.text), emu::TopologyError) << c.text;
            continue;
        }
        const LatencyModel m = LatencySetting(c.text);
        EXPECT_EQ(m.configUs, c.expected.configUs) << c.text;
        EXPECT_EQ(m.driveUs, c.expected.driveUs) << c.text;
        EXPECT_EQ(m.raidUs, c.expected.raidUs) << c.text;
    }
}

TEST(RequestLog, OneLinePerRequestWithItsKindAndCost) {
    testsupport::ScratchDir dir;
    const std::string log = dir.File("requests.log");
    std::unique_ptr<emu::Emulator> e = emu::Emulator::FromDefaultTopology();
    // Logging starts only after the emulator is built, so only the requests below appear in the
    // file.
    emu::StartRequestLog(log, LatencySetting("config=300,drive=1500,raid=20000"));
    // A single page read produces two lines, one for the header request and one for the read.
    emutest::ReadPage(*e, 0, 0x0F, 0, 0x12, 0xFFFF);
    emu::Request inquiry;
    // This INQUIRY asks for VPD page 0x83, so it is logged as "0x12/0x83" and charged the drive
    // cost of 1500.
    inquiry.frame = emutest::ScsiFrame(0x00, 0x0009, {0x12, 0x01, 0x83, 0x00, 0xFF, 0x00}, 255);
    inquiry.dataInCapacity = 255;
    e->Issue(0, inquiry);
    emu::Request check;
    // This is a 20-byte frame with the action code in byte 0 and function 0x15 in byte 3.
    check.frame = emu::Bytes(20, 0);
    check.frame[0] = 0x23;  // a compatibility check only asks
    check.frame[3] = 0x15;
    e->Issue(0, check);
    // The same frame is reissued with only the action byte changed, so the two log lines differ
    // only in the action and in the cost: 300 versus 20000.
    check.frame[0] = 0x20;  // a volume's creation writes
    e->Issue(0, check);
    emu::StopRequestLog();
    // The expected text must match exactly, line order and trailing newline included.
    EXPECT_EQ(testsupport::ReadFile(log),
              "0 config 0x0F/0x12.0 header 300\n"
              "0 config 0x0F/0x12.0 read 300\n"
              "0 scsi 0x12/0x83 1500\n"
              "0 raid-action 0x23 300\n"
              "0 raid-action 0x20 20000\n");
}

// A fault rule that cuts a reply short replays the request underneath: the
// host sent each request once.
TEST(RequestLog, AReplayedRequestIsLoggedOnce) {
    testsupport::ScratchDir dir;
    const std::string log = dir.File("requests.log");
    // The rule cuts function-4 replies to 8 bytes, which makes the emulator replay the request
    // underneath.
    std::unique_ptr<emu::Emulator> e = emu::Emulator::FromTopologyText(R"({"adapters": [{"iocNumber": 0,
        "node": "/dev/qvs3ctl", "pci": {"deviceId": "0x0C21"},
        "faults": [{"function": 4, "truncateReply": 8}]}]})");
    // A zero latency model makes every line end in cost 0.
    emu::StartRequestLog(log, LatencyModel{});
    emutest::ReadPage(*e, 0, 0x01, 1, 0, 0);
    emu::StopRequestLog();
    // Exactly two lines appear, the header and the read, with no extra line for the replay.
    EXPECT_EQ(testsupport::ReadFile(log), "0 config 0x01.1 header 0\n0 config 0x01.1 read 0\n");
}

}  // namespace
