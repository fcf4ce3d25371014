// SETOFFLINE and SETONLINE through the real binary: what each prints, its
// exit status, and what the emulated firmware holds afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/raid_ops/raid_ops_fixture.h"

namespace {

using namespace raidops;
using testsupport::EmulatedMachine;

// Printed after the two invalid Encl:Bay lines, and on its own when the drive argument is missing;
// the trailing blank line is part of every expected output that uses it.
const std::string kOfflineUsage =
    "  quillarc <controller #> SETOFFLINE <Encl:Bay> \n    where <controller #> is:\n      A controller number "
    "between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify \n      the drive\n\n";
// The same text with SETONLINE in place of SETOFFLINE; printed after a bay without a colon and on
// its own when an extra argument is given.
const std::string kOnlineUsage =
    "  quillarc <controller #> SETONLINE <Encl:Bay> \n    where <controller #> is:\n      A controller number "
    "between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify \n      the drive\n\n";

// What the firmware holds afterwards: a physical disk's state and offline
// reason, and volume 300's state.
struct After {
    // Physical disk number looked up in the saved state; the test asserts that it is still
    // present.
    int disk;
    std::string diskState;
    // Compared through Number, and taken as 0 when the saved disk has no offlineReason field;
    // SETOFFLINE leaves 5 here, and SETONLINE clears it to 0.
    int offlineReason;
    // Always volume 300's state, even in cases that act on disk 2 or 3, so a refused command must
    // leave the mirror as it was.
    std::string volumeState;
};

// One run of the binary: the topology is edited by setUp, then args are run once with no input.
struct Case {
    const char* name;
    // May be nullptr, in which case the base topology is used unchanged; the test checks for this
    // before calling it.
    std::function<void(json&)> setUp;
    // Passed as typed; the command word appears as setoffline, setonline and SetOnline, and each
    // is reported under the upper-case name.
    std::vector<std::string> args;
    std::string output;  // between the banner and the closing lines
    // 0 also for the no-op cases (already offline, already online), 1 for every refusal or usage
    // error.
    int exitStatus;
    After after;
};

// Removes disk 2, the global hot spare, so no spare can take the place of a member that is set
// offline.
void NoSpare(json& t) {
    RemovePhysDisk(t, 2);
}

// Only disk 1 and volume 300 change; disk 0 keeps its base OPTIMAL state. The flags are written as
// hex text, which Number also reads.
void DegradedWith(json& t, const char* disk1State, int reason, const char* volumeFlags) {
    PhysDisk(t, 1)["state"] = disk1State;
    PhysDisk(t, 1)["offlineReason"] = reason;
    VolumeOf(t, 300)["state"] = "DEGRADED";
    VolumeOf(t, 300)["statusFlags"] = volumeFlags;
}

const Case kCases[] = {
    {"OfflineMemberOfOptimalVolume", NoSpare, {"0", "setoffline", "2:1"},
     "QUILLARC: Physical disk set to Offline successfully.\n" + Completed("SETOFFLINE"), 0,
     {1, "OFFLINE", 5, "DEGRADED"}},
    {"OfflineRebuildingMemberOfDegradedVolume",
     [](json& t) {
         NoSpare(t);
         // Disk 1 is still rebuilding; SETOFFLINE accepts it and leaves reason 5.
         DegradedWith(t, "REBUILDING", 0, "0x10001");
     },
     {"0", "setoffline", "2:1"}, "QUILLARC: Physical disk set to Offline successfully.\n" + Completed("SETOFFLINE"), 0,
     {1, "OFFLINE", 5, "DEGRADED"}},
    {"OfflineOnlineMemberOfDegradedVolume",
     [](json& t) {
         NoSpare(t);
         // Disk 1 is already offline with reason 3, so disk 0 is the last working member. Setting
         // it offline is refused, and disk 0 stays OPTIMAL.
         DegradedWith(t, "OFFLINE", 3, "0x1");
     },
     {"0", "setoffline", "2:0"},
     "QUILLARC: The volume is not in a valid state to make the physical disk to Offline!\n" + Failed("SETOFFLINE"), 1,
     {0, "OPTIMAL", 0, "DEGRADED"}},
    {"OfflineTwice",
     [](json& t) {
         NoSpare(t);
         // Reason 5 is what SETOFFLINE itself leaves, so the command reports the state and exits 0
         // without changing anything.
         DegradedWith(t, "OFFLINE", 5, "0x1");
     },
     {"0", "setoffline", "2:1"}, "QUILLARC: Physical disk is already set to Offline state .\n" + Completed("SETOFFLINE"),
     0, {1, "OFFLINE", 5, "DEGRADED"}},
    {"OfflineHotSpare", nullptr, {"0", "setoffline", "2:2"},
     "QUILLARC: Drive specified by 2:2 is a Hotspare\n" + Failed("SETOFFLINE"), 1, {2, "HOT_SPARE", 0, "OPTIMAL"}},
    {"OfflinePlainDrive", nullptr, {"0", "setoffline", "2:3"},
     "QUILLARC: Drive specified by 2:3 is a Bare disk.\n" + Failed("SETOFFLINE"), 1, {0, "OPTIMAL", 0, "OPTIMAL"}},
    {"OfflineEmptyBay", nullptr, {"0", "setoffline", "2:4"},
     "QUILLARC: Drive specified by \"2:4\" is not available!\n" + Failed("SETOFFLINE"), 1, {0, "OPTIMAL", 0, "OPTIMAL"}},
    // The scan walks every volume; the firmware refuses a member of one that
    // is not part of its configuration.
    {"OfflineMemberOfInactiveVolume", nullptr, {"0", "setoffline", "2:6"},
     "QUILLARC: IocStatus = 8 IocLogInfo = 31000a15\nQUILLARC: Setting Physical disk offline failed .\n" +
         Failed("SETOFFLINE"),
     1, {3, "OPTIMAL", 0, "OPTIMAL"}},
    {"OfflineWithoutColon", nullptr, {"0", "setoffline", "2-1"},
     "QUILLARC: Invalid Encl:Bay value specified for disk : \"2-1\"!\n"
     "QUILLARC: Invalid parameter for drive identification. \n" + kOfflineUsage + Failed("SETOFFLINE"),
     1, {1, "OPTIMAL", 0, "OPTIMAL"}},
    {"OfflineWithoutDrive", nullptr, {"0", "setoffline"}, kOfflineUsage + Failed("SETOFFLINE"), 1,
     {1, "OPTIMAL", 0, "OPTIMAL"}},
    {"OnlineDriveForcedOffline",
     [](json& t) {
         NoSpare(t);
         // The same state as OfflineTwice. SETONLINE accepts a disk with reason 5: the disk starts
         // REBUILDING and its reason drops to 0.
         DegradedWith(t, "OFFLINE", 5, "0x1");
     },
     {"0", "SetOnline", "2:1"}, "QUILLARC: Physical disk is set to Online successfully.\n" + Completed("SETONLINE"), 0,
     {1, "REBUILDING", 0, "DEGRADED"}},
    {"OnlineOptimalMember", nullptr, {"0", "setonline", "2:0"},
     "QUILLARC: Drive specified by 2:0 is already in Online state.\n" + Completed("SETONLINE"), 0,
     {0, "OPTIMAL", 0, "OPTIMAL"}},
    {"OnlineOnlineMember", [](json& t) { PhysDisk(t, 0)["state"] = "ONLINE"; }, {"0", "setonline", "2:0"},
     "QUILLARC: Drive specified by 2:0 is already in Online state.\n" + Completed("SETONLINE"), 0,
     {0, "ONLINE", 0, "OPTIMAL"}},
    {"OnlineDriveThatFailedByItself",
     [](json& t) {
         NoSpare(t);
         // Reason 3 rather than 5, and SETONLINE refuses the disk, leaving both its state and its
         // reason untouched.
         DegradedWith(t, "OFFLINE", 3, "0x1");
     },
     {"0", "setonline", "2:1"},
     "QUILLARC: Drive specified by 2:1 is not in a valid state to be brought online.\n" + Failed("SETONLINE"), 1,
     {1, "OFFLINE", 3, "DEGRADED"}},
    {"OnlineHotSpare", nullptr, {"0", "setonline", "2:2"},
     "QUILLARC: Drive specified by 2:2 is a Hotspare\n" + Failed("SETONLINE"), 1, {2, "HOT_SPARE", 0, "OPTIMAL"}},
    {"OnlinePlainDrive", nullptr, {"0", "setonline", "2:3"},
     "QUILLARC: Drive specified by 2:3 is a Bare disk.\n" + Failed("SETONLINE"), 1, {0, "OPTIMAL", 0, "OPTIMAL"}},
    {"OnlineEmptyBay", nullptr, {"0", "setonline", "2:4"},
     "QUILLARC: Drive specified by 2:4 is not in a valid state to be brought online.\n" + Failed("SETONLINE"), 1,
     {0, "OPTIMAL", 0, "OPTIMAL"}},
    {"OnlineWithoutColon", nullptr, {"0", "setonline", "2"},
     "QUILLARC: Invalid Encl:Bay value specified for disk : \"2\"!\n"
     "QUILLARC: Invalid parameter for drive identification. \n" + kOnlineUsage + Failed("SETONLINE"),
     1, {1, "OPTIMAL", 0, "OPTIMAL"}},
    {"OnlineExtraArgument", nullptr, {"0", "setonline", "2:1", "now"}, kOnlineUsage + Failed("SETONLINE"), 1,
     {1, "OPTIMAL", 0, "OPTIMAL"}},
};

// Found by argument lookup, so gtest prints the case name in failure messages instead of dumping
// the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SetOnlineOffline : public testing::TestWithParam<Case> {};

TEST_P(SetOnlineOffline, PrintsAndLeavesTheFirmwareAsExpected) {
    const Case& c = GetParam();
    json topology = BaseTopology();
    // The optional edit must happen before the topology is serialised, because the emulator reads
    // it only at construction.
    if (c.setUp) c.setUp(topology);
    EmulatedMachine machine(topology.dump());
    const auto r = machine.Run(c.args);
    // The whole of stdout must match exactly: banner, the case's lines, and the closing lines.
    EXPECT_EQ(r.out, kBanner + c.output);
    // stderr stays empty even for refusals and usage errors; every message goes to stdout.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, c.exitStatus);

    const json adapter = SavedAdapter(machine);
    const json* disk = FindPhysDisk(adapter, c.after.disk);
    // ASSERT ends the test here, so the dereferences below never see a null pointer.
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ((*disk)["state"], c.after.diskState);
    EXPECT_EQ(Number((*disk).value("offlineReason", json(0))), c.after.offlineReason);
    // Not null-checked, since every case keeps volume 300 in the topology.
    EXPECT_EQ((*FindVolume(adapter, 300))["state"], c.after.volumeState);
}

// The generated test names come from Case::name, so each name must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Cases, SetOnlineOffline, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A member brought back online is rebuilt from its partner, and STATUS
// follows the resynchronisation as the adapter's clock moves.
TEST(SetOnline, ResyncProgressShowsInStatus) {
    json topology = BaseTopology();
    NoSpare(topology);
    EmulatedMachine machine(topology.dump());
    // Both commands run at clock 100, so the resynchronisation counts from 100 seconds.
    const std::vector<testsupport::EnvChange> at100{{"QUILLARC_EMU_CLOCK", "100"}};
    // ASSERT rather than EXPECT, because the STATUS checks below only mean something once both
    // commands have succeeded.
    ASSERT_EQ(machine.Run({"0", "setoffline", "2:1"}, "", at100).exitStatus, 0);
    ASSERT_EQ(machine.Run({"0", "setonline", "2:1"}, "", at100).exitStatus, 0);

    const auto status = [&](const char* clock) { return machine.Run({"0", "status"}, "", {{"QUILLARC_EMU_CLOCK", clock}}); };
    const auto resync = [](const std::string& remaining, const std::string& percent) {
        // The total is the mirror's 2097152 blocks; at 1048576 blocks a second, it drops by 524288
        // every half second.
        return StatusVolume{1, 300, "Synchronize", true, "Degraded", "600a0c1000000300", {"2097152", remaining, percent}};
    };
    // After 0.5 s, 524288 blocks are done, so 2097152 - 524288 = 1572864 remain, which is 25.00%.
    EXPECT_EQ(status("100.5").out,
              kBanner + StatusReport("0", {resync("1572864", "25.00%"), InactiveVolume301(2)}) + Completed("STATUS"));
    // After 1.5 s, 1572864 blocks are done, leaving 524288, which is 75.00%.
    EXPECT_EQ(status("101.5").out,
              kBanner + StatusReport("0", {resync("524288", "75.00%"), InactiveVolume301(2)}) + Completed("STATUS"));
    // After 2 s the whole mirror is done, so the operation is None, the volume is Optimal and the
    // progress lines are gone.
    EXPECT_EQ(status("102").out,
              kBanner +
                  StatusReport("0", {{1, 300, "None", true, "Optimal", "600a0c1000000300", {}}, InactiveVolume301(2)}) +
                  Completed("STATUS"));
    const json adapter = SavedAdapter(machine);
    EXPECT_EQ((*FindPhysDisk(adapter, 1))["state"], "OPTIMAL");
    // Operation kind 0 once the resynchronisation has finished.
    EXPECT_EQ(Number((*FindVolume(adapter, 300))["operation"]["kind"]), 0);
}

}  // namespace
