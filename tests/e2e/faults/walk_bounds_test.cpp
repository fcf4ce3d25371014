// Every walk over the firmware's lists (devices, RAID physical disks and
// their paths, volumes, enclosures, the event log) against a firmware that
// cuts a reply short, answers an object the walk has met already, or leads
// it round in a circle. Each run must end at once with a failure exit and a
// line saying what could not be read: never an endless listing, never a list
// that merely stops as if it were complete.
//
// A program that walks for good must fail this test, not hang the suite:
// each run is killed after kRunSeconds and its output is cut at kOutputCap.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "tests/support/emu_run.h"

namespace {

using testsupport::ProgramResult;
using testsupport::ScratchDir;

constexpr int kRunSeconds = 30;
constexpr size_t kOutputCap = 256 * 1024;

// In the built-in topology, adapter 0 has devices 9 to 26, physical disks 0
// to 4 (the paths of disk 1 among them), volumes 285 and 286, enclosures 1
// and 2. A get-next read names the object before the one it wants (0xFFFF,
// or 0xFF for physical disks, to start).
const char* const kDevices = R"("function": 4, "extPageType": 18)";
const char* const kPhysDisks = R"("function": 4, "pageType": 10, "pageNumber": 0)";
const char* const kDiskPaths = R"("function": 4, "pageType": 10, "pageNumber": 1)";
const char* const kVolumes = R"("function": 4, "pageType": 8, "pageNumber": 0)";
const char* const kEnclosures = R"("function": 4, "extPageType": 21)";
const char* const kEventLog = R"("function": 4, "extPageType": 20, "action": 1)";

const std::vector<std::string> kStatus{"0", "status"};
const std::vector<std::string> kDisplay{"0", "display"};
const std::vector<std::string> kJsonDisplay{"--json", "0", "display"};

// A scan at discovery that cannot be read to its end leaves the controller
// unreadable.
const std::string kScanFailed = "QUILLARC: Couldn't get controller information!";
const std::string kNotFound = "QUILLARC: No Controller Found at index 0.";
const std::string kEnclosuresRunAway =
    "QUILLARC: The controller's list of enclosures does not end (an entry repeats or there are more than the "
    "controller can hold); it cannot be read.";

struct WalkCase {
    const char* name;
    const char* walk;    // the rule's selectors
    const char* effect;  // what the firmware does wrong
    std::vector<std::string> args;
    // The last line, and a line the output must hold (empty: not checked).
    std::string last;
    std::string says;
};

std::string Rule(const WalkCase& c) { return std::string("{") + c.walk + ", " + c.effect + "}"; }

const std::vector<WalkCase>& Cases() {
    static const std::vector<WalkCase> cases = {
        // The device scan: every command opens the controller through it.
        {"devices_truncated", kDevices, R"("pageAddress": 12, "truncateReply": 8)", kStatus, kNotFound, kScanFailed},
        {"devices_repeat", kDevices, R"("pageAddress": 12, "asPageAddress": 11)", kStatus, kNotFound, kScanFailed},
        {"devices_cycle", kDevices, R"("pageAddress": 26, "asPageAddress": "0xFFFF")", kStatus, kNotFound,
         kScanFailed},
        {"devices_zeros", kDevices, R"("pageAddress": 12, "asPageAddress": 0)", kStatus, kNotFound, kScanFailed},
        // The physical disks, walked to tell members from devices and to
        // find hot spares, and the paths of each disk.
        {"physdisks_truncated", kPhysDisks, R"("pageAddress": 2, "truncateReply": 8)", kStatus, kNotFound,
         kScanFailed},
        {"physdisks_repeat", kPhysDisks, R"("pageAddress": 2, "asPageAddress": 1)", kStatus, kNotFound, kScanFailed},
        {"physdisks_cycle", kPhysDisks, R"("pageAddress": 4, "asPageAddress": "0xFF")", kStatus, kNotFound,
         kScanFailed},
        {"paths_truncated", kDiskPaths, R"("pageAddress": "0x10000001", "truncateReply": 8)", kStatus, kNotFound,
         kScanFailed},
        // The volumes.
        {"volumes_truncated", kVolumes, R"("pageAddress": 285, "truncateReply": 8)", kStatus, kNotFound,
         kScanFailed},
        {"volumes_repeat", kVolumes, R"("pageAddress": 286, "asPageAddress": 285)", kStatus, kNotFound, kScanFailed},
        {"volumes_cycle", kVolumes, R"("pageAddress": 286, "asPageAddress": "0xFFFF")", kStatus, kNotFound,
         kScanFailed},
        // A walk that cannot end at discovery leaves LIST its adapters, each
        // listed, the unread one said to be so.
        {"list_devices_cycle", kDevices, R"("pageAddress": 26, "asPageAddress": "0xFFFF")", {"list"},
         "   1     QV3416       f0c1h   c41h    00h:05h:00h:00h      f0c1h   3201h ",
         "QUILLARC: Couldn't get controller information for index 0!"},
        // The enclosures, walked by DISPLAY (text and JSON) and BOOTENCL.
        {"enclosures_truncated", kEnclosures, R"("pageAddress": 1, "truncateReply": 8)", kDisplay,
         "QUILLARC: Error executing command DISPLAY.",
         "QUILLARC: failure reading SAS Enclosure Page 0; QVSLIB Status = 0x0000003c "},
        {"enclosures_repeat", kEnclosures, R"("pageAddress": 2, "asPageAddress": 1)", kDisplay,
         "QUILLARC: Error executing command DISPLAY.", kEnclosuresRunAway},
        {"enclosures_cycle", kEnclosures, R"("pageAddress": 2, "asPageAddress": "0xFFFF")", kDisplay,
         "QUILLARC: Error executing command DISPLAY.", kEnclosuresRunAway},
        {"enclosures_cycle_json", kEnclosures, R"("pageAddress": 2, "asPageAddress": "0xFFFF")", kJsonDisplay, "",
         kEnclosuresRunAway},
        {"bootencl_enclosures_repeat", kEnclosures, R"("pageAddress": 1, "asPageAddress": "0xFFFF")",
         {"0", "bootencl", "2:4"}, "QUILLARC: Error executing command BOOTENCL.",
         kEnclosuresRunAway},
        // The event log's records.
        {"eventlog_truncated", kEventLog, R"("truncateReply": 8)", {"0", "logir", "upload", "ir.log"},
         "QUILLARC: Error executing command LOGIR.", "QUILLARC: LogIR command failed."},
    };
    return cases;
}

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

std::string Topology(const WalkCase& c) {
    nlohmann::json doc = nlohmann::json::parse(emu::Emulator::DefaultTopologyText());
    doc["adapters"][0]["faults"] = nlohmann::json::array({nlohmann::json::parse(Rule(c))});
    return doc.dump();
}

// The launcher under a time limit, its output cut at the cap; the exit
// status is the program's (137 when the time ran out).
ProgramResult RunBounded(const ScratchDir& dir, const std::string& topology, const std::vector<std::string>& args) {
    testsupport::WriteFile(dir.File("topology.json"), topology);
    std::string command = "timeout -s KILL " + std::to_string(kRunSeconds) + " '" QUILLARC_EMU_BIN "' --topology '" +
                          dir.File("topology.json") + "' --state '" + dir.File("state.json") + "' -- '" QUILLARC_BIN "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " | head -c " + std::to_string(kOutputCap) + "; exit ${PIPESTATUS[0]}";
    return testsupport::RunProgram({"/bin/bash", "-c", command}, "",
                                   {{"QUILLARC_DEBUG", "", true}, {"QUILLARC_DEBUG_LEVEL", "", true},
                                    {"XDG_STATE_HOME", dir.path(), false}},
                                   dir.path());
}

std::string LastLine(const std::string& out) {
    const size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class WalkBounds : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkBounds, AWalkThatCannotEndFailsAtOnceAndSaysSo) {
    const WalkCase& c = GetParam();
    ScratchDir dir;
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult r = RunBounded(dir, Topology(c), c.args);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_LT(r.out.size(), kOutputCap) << "the listing does not end";
    ASSERT_LT(seconds, kRunSeconds / 2) << "the walk does not end\n" << r.out.substr(0, 2000);
    EXPECT_EQ(r.exitStatus, 1) << r.out;
    if (c.args[0] == "--json") {
        const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << r.out;
        EXPECT_EQ(doc["result"].value("success", true), false) << r.out;
        EXPECT_NE(doc["messages"].dump().find(nlohmann::json(c.says).dump()), std::string::npos) << r.out;
        return;
    }
    EXPECT_EQ(LastLine(r.out), c.last) << r.out;
    if (!c.says.empty()) {
        EXPECT_NE(r.out.find(c.says + "\n"), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWalk, WalkBounds, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

}  // namespace
