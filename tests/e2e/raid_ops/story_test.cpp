// One administrator's afternoon on the built-in machine, on one state file,
// with the adapter's clock set for each run.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/e2e/raid_ops/raid_ops_fixture.h"

namespace {

using namespace raidops;
using testsupport::EmulatedMachine;

// Boot_Mirror: two drives of 2344225968 blocks, each rounded down to whole
// MiB (2344224768 blocks) less the 512 MiB metadata reserve (2343176192
// blocks); background operations get through 4194304 blocks a second, so
// the mirror takes 559 seconds and 100 seconds leave 1923745792 blocks
// (17.90% done).
const std::string kMirrorBlocks = "2343176192";
const std::string kAfter100s = "1923745792";

std::string WwidText(const json& adapter, int handle) {
    std::string hex = (*FindVolume(adapter, handle))["wwid"].get<std::string>().substr(2);
    for (char& ch : hex) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return std::string(16 - hex.size(), '0') + hex;
}

class Story : public ::testing::Test {
protected:
    testsupport::ProgramResult At(const char* clock, const std::vector<std::string>& args) {
        return machine_.Run(args, "", {{"QUILLARC_EMU_CLOCK", clock}});
    }
    json Saved() const { return SavedAdapter(machine_); }

    EmulatedMachine machine_;
};

TEST_F(Story, OfflineRebuildOnlineCheckAndActivate) {
    auto r = At("100", {"0", "setoffline", "2:1"});
    EXPECT_EQ(r.out, kBanner + "QUILLARC: Physical disk set to Offline successfully.\n" + Completed("SETOFFLINE"));
    EXPECT_EQ(r.exitStatus, 0);
    json adapter = Saved();
    const std::string wwid285 = WwidText(adapter, 285), wwid286 = WwidText(adapter, 286);
    // The hot spare in bay 2 took the member's place; the drive in bay 1 left
    // the configuration.
    EXPECT_EQ((*FindPhysDisk(adapter, 2))["state"], "REBUILDING");
    EXPECT_EQ(FindPhysDisk(adapter, 1), nullptr);
    EXPECT_EQ((*FindVolume(adapter, 286))["state"], "DEGRADED");
    EXPECT_EQ(Number((*FindVolume(adapter, 286))["operation"]["kind"]), 2);

    const StatusVolume old285{1, 285, "None", false, "Inactive, Optimal", wwid285, {}, "No"};
    const auto mirror = [&](const std::string& operation, const std::string& state,
                            const std::vector<std::string>& progress) {
        return StatusVolume{2, 286, operation, true, state, wwid286, progress, "No"};
    };
    r = At("100", {"0", "status"});
    EXPECT_EQ(r.out, kBanner +
                         StatusReport("0", {old285, mirror("Synchronize", "Degraded", {kMirrorBlocks, kMirrorBlocks, "0.00%"})}) +
                         Completed("STATUS"));
    r = At("200", {"0", "status"});
    EXPECT_EQ(r.out, kBanner +
                         StatusReport("0", {old285, mirror("Synchronize", "Degraded", {kMirrorBlocks, kAfter100s, "17.90%"})}) +
                         Completed("STATUS"));
    r = At("700", {"0", "status"});
    EXPECT_EQ(r.out, kBanner + StatusReport("0", {old285, mirror("None", "Optimal", {})}) + Completed("STATUS"));
    EXPECT_EQ((*FindPhysDisk(Saved(), 2))["state"], "OPTIMAL");

    // Bay 1 is a plain drive again now.
    r = At("700", {"0", "setonline", "2:1"});
    EXPECT_EQ(r.out, kBanner + "QUILLARC: Drive specified by 2:1 is a Bare disk.\n" + Failed("SETONLINE"));
    EXPECT_EQ(r.exitStatus, 1);

    r = At("700", {"0", "constchk", "286", "noprompt"});
    EXPECT_EQ(r.out, kBanner + "QUILLARC: Consistency Check Operation started on IR Volume.\n" + Completed("CONSTCHK"));
    EXPECT_EQ(Number((*FindVolume(Saved(), 286))["operation"]["kind"]), 3);
    r = At("800", {"0", "status"});
    EXPECT_EQ(r.out, kBanner +
                         StatusReport("0", {old285, mirror("Consistency Check", "Optimal", {kMirrorBlocks, kAfter100s, "17.90%"})}) +
                         Completed("STATUS"));
    r = At("1300", {"0", "status"});
    EXPECT_EQ(r.out, kBanner + StatusReport("0", {old285, mirror("None", "Optimal", {})}) + Completed("STATUS"));

    r = At("1300", {"0", "activate", "285"});
    EXPECT_EQ(r.out, kBanner + "QUILLARC: ACTIVATE Volume 285 Passed!\n" + Completed("ACTIVATE"));
    r = At("1300", {"0", "status"});
    EXPECT_EQ(r.out, kBanner +
                         StatusReport("0", {{1, 285, "None", true, "Optimal", wwid285, {}, "No"}, mirror("None", "Optimal", {})}) +
                         Completed("STATUS"));
}

}  // namespace
