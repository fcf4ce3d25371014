// quillarc-capture against the emulated controller: a captured machine
// emulated in turn must show the very same DISPLAY, STATUS and LIST, and
// the capture must never have asked for a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "emu/emu.h"
#include "emu/persist/model_json.h"
#include "tests/e2e/raid_config/raid_config_support.h"
#include "tests/e2e/raid_ops/raid_ops_fixture.h"
#include "tests/support/emu_run.h"
#include "tests/support/request_log.h"

namespace {

using nlohmann::json;
using testsupport::EmulatedMachine;
using testsupport::OnlyReads;
using testsupport::ProgramResult;
using testsupport::ReadFile;

struct Machine {
    std::string name;
    std::function<std::string()> topology;  // "" = the built-in default topology
};

void PrintTo(const Machine& m, std::ostream* os) { *os << m.name; }

// The default topology and those the suites run on.
const Machine kMachines[] = {
    {"Default", [] { return std::string(); }},
    {"DisplaySuite", [] { return ReadFile(DISPLAY_FIXTURES "/raid1_spare_sep.json"); }},
    {"RaidOpsSuite", [] { return raidops::BaseTopology().dump(); }},
    {"RaidConfigSuite",
     [] {
         return raidconfig::Topology(
             R"({"handle": 20, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 4194304},
                {"handle": 21, "enclosure": 1, "slot": 1, "phy": 1, "blocks": 4194304},
                {"handle": 22, "enclosure": 1, "slot": 2, "phy": 2, "blocks": 4194304, "firstBlockZeroed": true},
                {"handle": 23, "enclosure": 1, "slot": 3, "phy": 3, "blocks": 4194304})",
             R"({"number": 0, "handle": 20, "state": "OPTIMAL"}, {"number": 1, "handle": 21, "state": "OPTIMAL"},
                {"number": 2, "handle": 22, "state": "OPTIMAL"}, {"number": 3, "handle": 23, "state": "OPTIMAL"})",
             R"({"handle": 16, "name": "Stripe", "type": "RAID0", "state": "OPTIMAL", "statusFlags": "0x01",
                 "members": [{"physDisk": 0, "map": 0}, {"physDisk": 1, "map": 1}]},
                {"handle": 300, "name": "Mirror", "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x21",
                 "members": [{"physDisk": 2, "map": 1}, {"physDisk": 3, "map": 2}]})");
     }},
    // A controller in FAULT answers nothing; the copy is one in FAULT too.
    {"ListSuiteFaulted",
     [] {
         return std::string(R"({"adapters": [
             {"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
              "pci": {"deviceId": "0x0C21", "subsystemVendorId": "0xF0C1", "subsystemDeviceId": "0x3101", "bus": 3}},
             {"iocNumber": 1, "node": "/dev/qvs3ctl", "iocState": "FAULT",
              "pci": {"deviceId": "0x0C41", "subsystemVendorId": "0xF0C1", "subsystemDeviceId": "0x3201", "bus": 5}}]})");
     }},
    {"EasyToLose", [] { return ReadFile(CAPTURE_FIXTURES "/easy_to_lose.json"); }},
};

// A controller that never answers fails at once rather than after the
// command's timeout.
const testsupport::EnvChange kQuick{"QUILLARC_EMU_TIME_SCALE", "0", false};

// Runs quillarc-capture on the machine, logging the firmware's requests.
ProgramResult Capture(const EmulatedMachine& machine, bool withTopology, const std::vector<std::string>& args,
                      const std::string& requestLog = "") {
    std::vector<std::string> argv{QUILLARC_EMU_BIN};
    if (withTopology) {
        argv.push_back("--topology");
        argv.push_back(machine.dir().File("topology.json"));
    }
    argv.insert(argv.end(), {"--state", machine.dir().File("state.json"), "--", QUILLARC_CAPTURE_BIN});
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<testsupport::EnvChange> env{{"XDG_STATE_HOME", machine.dir().path(), false},
                                            {"QUILLARC_EMU_REQUEST_LOG", requestLog, requestLog.empty()}, kQuick};
    return testsupport::RunProgram(argv, "", env, machine.dir().path());
}

// What an administrator sees of the machine: LIST, and DISPLAY and STATUS
// of every controller.
std::map<std::string, std::string> Views(const EmulatedMachine& machine, size_t controllers) {
    std::map<std::string, std::string> views;
    auto show = [&](const std::vector<std::string>& args) {
        const ProgramResult r = machine.Run(args, "", {kQuick});
        std::string key;
        for (const auto& a : args) key += a + " ";
        views[key] = r.out + r.err + "exit " + std::to_string(r.exitStatus) + "\n";
    };
    show({"list"});
    for (size_t c = 0; c < controllers; ++c) {
        show({std::to_string(c), "display"});
        show({std::to_string(c), "status"});
    }
    return views;
}

class CaptureRoundTrip : public testing::TestWithParam<Machine> {
protected:
    void SetUp() override {
        topology_ = GetParam().topology();
        original_ = std::make_unique<EmulatedMachine>(topology_);
    }

    // The captured topology; fails the test unless the capture only read.
    std::string CaptureOriginal(const std::vector<std::string>& args) {
        const std::string log = original_->dir().File("requests.log");
        const ProgramResult r = Capture(*original_, !topology_.empty(), args, log);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::istringstream requests(ReadFile(log));
        size_t count = 0;
        for (std::string line; std::getline(requests, line); ++count) EXPECT_TRUE(OnlyReads(line)) << line;
        EXPECT_GT(count, 0u);
        return r.out;
    }

    std::string topology_;
    std::unique_ptr<EmulatedMachine> original_;
};

TEST_P(CaptureRoundTrip, TheCopyShowsExactlyWhatTheOriginalShows) {
    const std::string captured = CaptureOriginal({});
    const size_t controllers = json::parse(captured)["adapters"].size();
    ASSERT_GT(controllers, 0u);
    const EmulatedMachine copy(captured);
    const auto original = Views(*original_, controllers);
    const auto emulated = Views(copy, controllers);
    for (const auto& [command, text] : original) EXPECT_EQ(emulated.at(command), text) << command;
    // Reading a machine leaves it as it was.
    EXPECT_EQ(Views(*original_, controllers), original);
}

// The emulator's own model of the copy equals the original's in everything
// a controller lets a host read; the rest is named here.
TEST_P(CaptureRoundTrip, TheCopyIsTheSameModel) {
    const std::string captured = CaptureOriginal({});
    auto model = [](const std::string& text) {
        const emu::Model m = text.empty() ? emu::Emulator::FromDefaultTopology()->model() : emu::ModelFromText(text);
        json adapters = emu::ModelToJson(m)["adapters"];
        std::map<std::string, json> byNode;
        for (json& a : adapters) {
            // Not readable from a host: where the clock and counters stand,
            // how fast operations move, what was last written to a slot or
            // happened to a first block, injected faults and the OEM vendor
            // ID of the PCI function.
            for (const char* f : {"uptimeSeconds", "resetTime", "operationRate", "logSequence", "volumesCreated",
                                  "faults", "faultCode"})
                a.erase(f);
            a["pci"].erase("vendorId");
            // The flash holds the boot-BIOS image in whole 512-byte blocks,
            // at least two, whatever size a topology gave it.
            const uint64_t bios = a["biosImageSize"].get<uint64_t>();
            a["biosImageSize"] = std::max<uint64_t>(1024, (bios + 511) / 512 * 512);
            // Log entries and IDENTIFY strings are padded to their fields.
            for (json& e : a["log"]) {
                std::string data = e["data"];
                while (data.size() >= 2 && data.compare(data.size() - 2, 2, "00") == 0) data.resize(data.size() - 2);
                e["data"] = data;
            }
            // Captured as the firmware reports them, where a topology may
            // leave them to be derived from the drive.
            for (json& pd : a["physDisks"]) {
                pd.erase("attributes");
                pd.erase("coercedMaxLba");
            }
            for (json& e : a["enclosures"]) e.erase("slotControl");
            for (json& d : a["devices"]) {
                d.erase("firstBlockZeroed");
                // A SAS drive's write cache shows only while it is a physical disk.
                if (d["protocol"] == "SAS") d.erase("writeCache");
                for (const char* f : {"ataModel", "ataFirmware"}) {
                    std::string text = d[f];
                    text.erase(text.find_last_not_of(' ') + 1);
                    d[f] = text;
                }
            }
            for (json& v : a["volumes"]) {
                v["operation"].erase("rate");
                v["operation"].erase("since");
            }
            byNode[a["node"].get<std::string>() + "/" + a["iocNumber"].dump()] = a;
        }
        return byNode;
    };
    const auto original = model(topology_);
    const auto copy = model(captured);
    ASSERT_EQ(copy.size(), original.size());
    for (const auto& [adapter, a] : original) {
        ASSERT_TRUE(copy.count(adapter)) << adapter;
        const json patch = json::diff(a, copy.at(adapter));
        EXPECT_TRUE(patch.empty()) << adapter << ": " << patch.dump(1);
    }
}

// Anonymized, the copy shows the same apart from the replaced identifiers,
// and none of the original identifiers is left in the file.
TEST_P(CaptureRoundTrip, AnonymizedKeepsEverythingButTheIdentifiers) {
    const std::string plain = CaptureOriginal({});
    const std::string anonymized = CaptureOriginal({"--anonymize"});
    const json doc = json::parse(plain);
    const size_t controllers = doc["adapters"].size();

    const std::set<std::string> kIdentifierLines = {"  SAS Address", "  Serial No", "  Unit Serial No(VPD)", "  GUID",
                                                    "  Volume wwid", "  Logical ID"};
    const auto original = Views(*original_, controllers);
    const auto emulated = Views(EmulatedMachine(anonymized), controllers);
    for (const auto& [command, text] : original) {
        std::istringstream a(text), b(emulated.at(command));
        std::string la, lb;
        size_t replaced = 0, identifiersShown = 0;
        while (std::getline(a, la)) {
            ASSERT_TRUE(std::getline(b, lb)) << command;
            const std::string label = la.substr(0, la.find(" :"));
            const std::string trimmed = label.substr(0, label.find_last_not_of(' ') + 1);
            const bool identifier = kIdentifierLines.count(trimmed) > 0;
            // Shown: neither "N/A" nor all zeros (no address at all).
            const size_t value = la.find(": ");
            identifiersShown += identifier && value != std::string::npos &&
                                la.find_first_not_of(" 0-:", value + 1) != std::string::npos &&
                                la.compare(value + 2, std::string::npos, "N/A") != 0;
            if (la != lb && identifier) {
                ++replaced;
            } else {
                EXPECT_EQ(lb, la) << command;
            }
        }
        EXPECT_FALSE(std::getline(b, lb)) << command << ": more lines";
        // Every identifier shown was replaced.
        EXPECT_EQ(replaced, identifiersShown) << command;
    }

    auto leftOver = [&](const std::string& value) {
        return anonymized.find(value) != std::string::npos;
    };
    for (json a : doc["adapters"]) {
        std::vector<std::string> ids;
        if (a.contains("sasAddress")) ids.push_back(a["sasAddress"]);
        for (const json& e : a["expanders"]) ids.push_back(e["sasAddress"]);
        for (const json& e : a["enclosures"]) ids.push_back(e["logicalId"]);
        for (const json& v : a["volumes"]) ids.push_back(v["wwid"]);
        for (const json& d : a["devices"])
            for (const char* f : {"sasAddress", "deviceName", "wwn", "serial", "unitSerial"})
                if (d.contains(f) && d[f] != "" && d[f] != "0x0") ids.push_back(d[f]);
        for (const std::string& id : ids) {
            EXPECT_FALSE(leftOver("\"" + id + "\"")) << id;
            if (id.rfind("0x", 0) != 0) continue;
            // Also as the little-endian bytes of a page image (a boot device).
            uint64_t v = std::stoull(id, nullptr, 16);
            char le[17];
            for (int i = 0; i < 8; ++i) snprintf(le + 2 * i, 3, "%02x", static_cast<unsigned>((v >> (8 * i)) & 0xFF));
            EXPECT_FALSE(leftOver(le)) << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, CaptureRoundTrip, testing::ValuesIn(kMachines),
                         [](const testing::TestParamInfo<Machine>& info) { return info.param.name; });

// Whatever the command line names, the copy numbers each chosen controller
// as the machine does, so "quillarc N ..." rehearses on the copy of N.
struct Selection {
    std::vector<std::string> args;
    std::vector<std::string> rehearsed;  // controllers the copy must show as the original does
    size_t adapters;                     // written to the copy
};

TEST(CaptureNumbering, EachChosenControllerKeepsItsNumber) {
    const Selection selections[] = {
        {{"0", "0"}, {"0"}, 1},
        // Controller 0 is written as a stand-in, only to hold its number.
        {{"1"}, {"1"}, 2},
        {{"1", "0", "1"}, {"0", "1"}, 2},
    };
    const EmulatedMachine original;
    for (const Selection& s : selections) {
        const ProgramResult r = Capture(original, false, s.args);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(json::parse(r.out)["adapters"].size(), s.adapters) << s.args[0];
        const EmulatedMachine copy(r.out);
        for (const std::string& c : s.rehearsed) {
            for (const char* command : {"display", "status"}) {
                const ProgramResult mine = copy.Run({c, command}, "", {kQuick});
                EXPECT_EQ(mine.out + mine.err, original.Run({c, command}, "", {kQuick}).out) << c << " " << command;
            }
        }
    }
}

// Every machine of the suites, when QUILLARC_CAPTURE_TOPOLOGIES names a
// directory of them (the suites write one with QUILLARC_E2E_TOPOLOGY_DIR:
// tests/e2e/capture/all_suites.sh). Injected faults are no part of a
// machine, so topologies with fault rules are left out.
std::vector<Machine> CollectedMachines() {
    std::vector<Machine> machines;
    const char* dir = getenv("QUILLARC_CAPTURE_TOPOLOGIES");
    if (dir == nullptr || *dir == '\0') return machines;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path();
        const std::string text = ReadFile(path);
        bool faults = false, opened = text.empty();
        if (!text.empty()) {
            const json doc = json::parse(text);
            for (const json& a : doc["adapters"]) {
                faults = faults || a.contains("faults");
                // Previous-generation controllers (0x0Axx) are not opened by
                // quillarc: a machine of only those has nothing to capture.
                const std::string device = a.contains("pci") ? a["pci"].value("deviceId", "0x0") : "0x0";
                opened = opened || device.rfind("0x0A", 0) != 0;
            }
        }
        if (faults || !opened) continue;
        machines.push_back({"Collected_" + entry.path().stem().string(), [path] { return ReadFile(path); }});
    }
    return machines;
}

INSTANTIATE_TEST_SUITE_P(Suites, CaptureRoundTrip, testing::ValuesIn(CollectedMachines()),
                         [](const testing::TestParamInfo<Machine>& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CaptureRoundTrip);

}  // namespace
