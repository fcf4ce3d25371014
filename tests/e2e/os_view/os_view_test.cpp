// The operating system's names of volumes and drives in DISPLAY, on the
// example machine whose boot mirror is /dev/sda and whose bare drives in
// slots 5 and 6 are /dev/sdb (swap) and /dev/sdc.
// The direct programs run without an operating system and name none.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;
using testsupport::ProgramUnderTest;
using testsupport::ReadFile;

const char kOsDeviceLabel[] = "  OS device                               : ";

bool WithOs() { return ProgramUnderTest() == "linux"; }

// The report cut into blocks, without its empty lines: a line that does not
// start with a blank ("IR volume 2", "Device is a Hard disk") starts the
// next one.
std::vector<std::vector<std::string>> Blocks(const std::string& report) {
    std::vector<std::vector<std::string>> blocks;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        if (line[0] != ' ' || blocks.empty()) blocks.emplace_back();
        blocks.back().push_back(line);
    }
    return blocks;
}

bool HasLine(const std::vector<std::string>& block, const std::string& line) {
    for (const std::string& l : block)
        if (l == line) return true;
    return false;
}

bool IsOsDeviceLine(const std::string& line) { return line.rfind(kOsDeviceLabel, 0) == 0; }

TEST(OsView, DisplayNamesTheDevicesTheOsHasAsTheLastLineOfTheirBlocks) {
    EmulatedMachine machine(ReadFile(OS_VIEW_TOPOLOGY));
    const auto r = machine.Run({"0", "display"});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;

    std::vector<std::string> deviceLines;
    for (const auto& block : Blocks(r.out)) {
        for (size_t i = 0; i < block.size(); ++i) {
            if (!IsOsDeviceLine(block[i])) continue;
            EXPECT_EQ(i, block.size() - 1) << "not the block's last line: " << block[i];
            if (block[0].rfind("Device is a", 0) == 0) deviceLines.push_back(block[i]);
        }
        const std::string volumeLast = block.back();
        if (HasLine(block, "  Volume ID                               : 286")) {
            EXPECT_EQ(volumeLast, WithOs() ? std::string(kOsDeviceLabel) + "/dev/sda (wwn-0x6a0f0c100000011e)"
                                           : "  PHY[1] Enclosure#/Slot#                 : 2:1");
        }
        // The inactive volume has no device in the OS.
        if (HasLine(block, "  Volume ID                               : 285")) {
            EXPECT_FALSE(IsOsDeviceLine(volumeLast));
        }
    }
    const std::vector<std::string> expected{std::string(kOsDeviceLabel) + "/dev/sdb (wwn-0x50a3d17000018080)",
                                            std::string(kOsDeviceLabel) + "/dev/sdc (wwn-0x50a3d17000018088)"};
    EXPECT_EQ(deviceLines, WithOs() ? expected : std::vector<std::string>{}) << r.out;
}

TEST(OsView, JsonDocumentsCarryTheSameDevices) {
    EmulatedMachine machine(ReadFile(OS_VIEW_TOPOLOGY));
    for (const char* command : {"display", "status"}) {
        const auto r = machine.Run({"--json", "0", command});
        ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        for (const auto& v : doc.at("volumes")) {
            const nlohmann::json expected =
                WithOs() && v.at("id") == 286
                    ? nlohmann::json{{"name", "/dev/sda"}, {"by_id", "/dev/disk/by-id/wwn-0x6a0f0c100000011e"}}
                    : nlohmann::json(nullptr);
            EXPECT_EQ(v.at("os_device"), expected) << command << " volume " << v.at("id");
        }
    }
    const auto r = machine.Run({"--json", "0", "display"});
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    std::vector<std::string> named;
    for (const auto& d : doc.at("physical_devices")) {
        if (!d.at("os_device").is_null()) named.push_back(d.at("os_device").at("name"));
    }
    const std::vector<std::string> expected{"/dev/sdb", "/dev/sdc"};
    EXPECT_EQ(named, WithOs() ? expected : std::vector<std::string>{});
}

}  // namespace
