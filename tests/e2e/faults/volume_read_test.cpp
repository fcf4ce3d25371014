// A volume whose record cannot be read while a report lists the volumes
// (its indicators refused by the firmware). Every report fails; none passes
// the volume over as if it were not there. The text DISPLAY keeps the
// volume's heading and still shows the volumes after it; STATUS and the
// JSON lists end at it; the health summary that cannot read a volume names
// no verdict.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;

// The built-in topology's adapter 0 has volumes 285 and 286. STATUS and
// DISPLAY read each volume's indicators once for the list, in order, and
// once more for the JSON health summary; skip picks the read that fails.
struct ReadCase {
    const char* name;
    std::vector<std::string> args;
    int skip;
    std::vector<int> shownIds;  // the volumes the report shows, in order
    std::string says = "";      // text the output must hold (empty: not checked)
    bool healthUnread = false;  // JSON STATUS: the summary's read fails
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::string WithRefusedIndicatorRead(int skip) {
    nlohmann::json doc = nlohmann::json::parse(emu::Emulator::DefaultTopologyText());
    doc["adapters"][0]["faults"] = nlohmann::json::array(
        {{{"function", 21}, {"action", 1}, {"skip", skip}, {"count", 1}, {"iocStatus", "0x0004"}}});
    return doc.dump();
}

// The "Volume ID" lines of a text report.
std::vector<int> TextVolumeIds(const std::string& out) {
    std::vector<int> ids;
    std::istringstream lines(out);
    const std::string label = "  Volume ID                               : ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(label, 0) == 0) ids.push_back(std::stoi(line.substr(label.size())));
    }
    return ids;
}

bool IsJson(const ReadCase& c) { return c.args[0] == "--json"; }

class VolumeRead : public testing::TestWithParam<ReadCase> {};

TEST_P(VolumeRead, FailsAndShowsOnlyWhatWasRead) {
    const ReadCase& c = GetParam();
    const auto r = EmulatedMachine(WithRefusedIndicatorRead(c.skip)).Run(c.args);
    EXPECT_EQ(r.exitStatus, 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    if (!IsJson(c)) {
        EXPECT_EQ(TextVolumeIds(r.out), c.shownIds) << r.out;
        return;
    }
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_FALSE(doc["result"]["success"].get<bool>());
    std::vector<int> ids;
    for (const auto& volume : doc["volumes"]) ids.push_back(volume["id"].get<int>());
    EXPECT_EQ(ids, c.shownIds) << r.out;
    EXPECT_EQ(doc["health"].is_null(), c.healthUnread) << r.out;
}

const std::vector<std::string> kStatus{"0", "status"};
const std::vector<std::string> kDisplay{"0", "display"};
const std::vector<std::string> kJsonStatus{"--json", "0", "status"};
const std::vector<std::string> kJsonDisplay{"--json", "0", "display"};

INSTANTIATE_TEST_SUITE_P(
    Reports, VolumeRead,
    testing::Values(ReadCase{"status_first", kStatus, 0, {}, "\nQUILLARC(0): failure getting Raid Volume Info for Volume Index=0;"},
                    ReadCase{"status_second", kStatus, 1, {285}, "\nQUILLARC(1): failure getting Raid Volume Info for Volume Index=1;"},
                    ReadCase{"display_first", kDisplay, 0, {286}, "\nIR volume 1\nIR volume 2\n"},
                    ReadCase{"display_second", kDisplay, 1, {285},
                             "\nIR volume 2\nQUILLARC: failure getting RAID Volume Info; QVSLIB Status = 0x00000302 \n"
                             "QUILLARC: IocStatus = 4 IocLogInfo = 0\nQUILLARC: Error executing"},
                    ReadCase{"json_status_first", kJsonStatus, 0, {}},
                    ReadCase{"json_status_second", kJsonStatus, 1, {285}},
                    ReadCase{"json_display_first", kJsonDisplay, 0, {}},
                    ReadCase{"json_display_second", kJsonDisplay, 1, {285}},
                    ReadCase{"json_status_health", kJsonStatus, 2, {285, 286}, "", true}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
