// HOTSPARE through the real binary against the emulated controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/raid_config/raid_config_support.h"

namespace raidconfig {
namespace {

const std::string kAsked = kProceed + kLastChance;
const std::string kUsage =
    "  quillarc <controller #> HOTSPARE [delete] <Encl:Bay>\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where <Encl:Bay> is:\n"
    "      Enclosure and Bay # of drive that will become the hot spare disk.\n\n";

// The refusals of the library's checks end with the last request's status
// (a page read that went well) and the failure line.
std::string AddRefused(const std::string& sentences) {
    return kAsked + kPleaseWait + sentences + "QUILLARC: IocStatus = 0 IocLogInfo = 0\n" +
           "QUILLARC: Hot Spare disk create failed.\n" + Failed("HOTSPARE");
}

// SAS hard disks in bays 0 to 2 and 5, a SATA hard disk in bay 3, a SATA SSD
// in bay 4, all of one size.
const std::string kDrives =
    R"({"handle": 20, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 4194304},
       {"handle": 21, "enclosure": 1, "slot": 1, "phy": 1, "blocks": 4194304},
       {"handle": 22, "enclosure": 1, "slot": 2, "phy": 2, "blocks": 4194304},
       {"handle": 23, "enclosure": 1, "slot": 3, "phy": 3, "blocks": 4194304, "protocol": "SATA"},
       {"handle": 24, "enclosure": 1, "slot": 4, "phy": 4, "blocks": 4194304, "protocol": "SATA", "medium": "SSD"},
       {"handle": 25, "enclosure": 1, "slot": 5, "phy": 5, "blocks": 4194304})";
const std::string kMembers =
    R"({"number": 0, "handle": 20, "state": "OPTIMAL"}, {"number": 1, "handle": 21, "state": "OPTIMAL"})";
// A 1 GiB mirror on bays 0 and 1: any of the drives is large enough to
// stand in for a member.
std::string Volume(const std::string& type) {
    return R"({"handle": 300, "type": ")" + type + R"(", "state": "OPTIMAL", "statusFlags": "0x01",
        "maxLba": 2097151, "members": [{"physDisk": 0, "map": 1}, {"physDisk": 1, "map": 2}]})";
}
const std::string kMirror = Topology(kDrives, kMembers, Volume("RAID1"));

TEST(HotSpare, AddedShownAsHotSpareThenDeleted) {
    EmulatedMachine machine(kMirror);
    const ProgramResult added = machine.Run({"0", "hotspare", "1:2"}, "YES\nNO\n");
    EXPECT_EQ(added.out, kBanner + kAsked + kPleaseWait + "QUILLARC: Hot Spare disk created successfully.\n" +
                             Done("HOTSPARE"));
    EXPECT_EQ(added.exitStatus, 0);
    EXPECT_EQ(DriveState(machine.Run({"0", "display"}).out, 1, 2), "Hot Spare (HSP)");

    const ProgramResult deleted = machine.Run({"0", "HOTSPARE", "DELETE", "1:2"}, "yes\nno\n");
    EXPECT_EQ(deleted.out, kBanner + kAsked + "QUILLARC: Hot Spare disk deleted successfully.\n" + Done("HOTSPARE"));
    EXPECT_EQ(deleted.exitStatus, 0);
    EXPECT_EQ(DriveState(machine.Run({"0", "display"}).out, 1, 2), "Ready (RDY)");
}

// Refusals: exact output, exit status 1, nothing changed on the controller.
struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    std::string answers;
    std::string out;
    std::string topology;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class HotSpareRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HotSpareRefusal, PrintsWhyAndChangesNothing) {
    const RefusalCase& c = GetParam();
    EmulatedMachine machine(c.topology);
    const ProgramResult r = machine.Run(c.args, c.answers);
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(StateText(machine), "");
}

// A 1.2 TB mirror and a 2 GiB drive: the size the spare would need is far
// beyond 32 bits.
const std::string kTerabyteMirror = Topology(
    R"({"handle": 20, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 4687500000},
       {"handle": 21, "enclosure": 1, "slot": 1, "phy": 1, "blocks": 4687500000},
       {"handle": 22, "enclosure": 1, "slot": 2, "phy": 2, "blocks": 4194304})",
    kMembers,
    R"({"handle": 300, "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x01", "maxLba": 2343749999,
        "members": [{"physDisk": 0, "map": 1}, {"physDisk": 1, "map": 2}]})");

const std::string kSasSataSentence =
    "QUILLARC: Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives\n";

INSTANTIATE_TEST_SUITE_P(
    Refusals, HotSpareRefusal,
    ::testing::Values(
        // The drive-mix entry (SAS with SATA) and the SAS/SATA entry say the
        // same: one sentence.
        RefusalCase{"SataForASasMirror", {"0", "hotspare", "1:3"}, "YES\nNO\n", AddRefused(kSasSataSentence), kMirror},
        // A mix of two kinds is more than the SAS/SATA entry says: both.
        RefusalCase{"SataSsdForASasMirror", {"0", "hotspare", "1:4"}, "YES\nNO\n",
                    AddRefused("QUILLARC: Drives specified cannot be used as RAID member as they are a mix of SAS and "
                               "SATA type drives, SSD and Non-SSD type drives. \n" +
                               kSasSataSentence),
                    kMirror},
        RefusalCase{"NoVolumes", {"0", "hotspare", "1:2"}, "YES\nNO\n",
                    AddRefused("QUILLARC: There are no existing volumes on the controller to allow adding a HotSpare.\n"),
                    Topology(kDrives)},
        RefusalCase{"OnlyAStripedVolume", {"0", "hotspare", "1:2"}, "YES\nNO\n",
                    AddRefused("QUILLARC: There are no RAID1/RAID1E volumes on the controller to allow adding a "
                               "HotSpare.\n"),
                    Topology(kDrives, kMembers, Volume("RAID0"))},
        RefusalCase{"HotSpareLimit", {"0", "hotspare", "1:2"}, "YES\nNO\n",
                    AddRefused("QUILLARC: Limit on Maximum Global HotSpares (1) reached.\n"),
                    Topology(kDrives, kMembers + R"(, {"number": 2, "handle": 25, "state": "HOT_SPARE", "hotSparePool": 1})",
                             Volume("RAID1"), R"({"iocPage6": {"maxGlobalHotSpares": 1}})")},
        // 2343749999 blocks of 512 bytes over two members, twice: the whole
        // number, not its low 32 bits.
        RefusalCase{"SpareSmallerThanATerabyteMirror", {"0", "hotspare", "1:2"}, "YES\nNO\n",
                    AddRefused("QUILLARC: Cannot add HotSpare as the size of the drive is smaller than the size of "
                               "exising volumes. The minimum required HotSpare drive size is 1199999999488 Bytes.\n"),
                    kTerabyteMirror},
        RefusalCase{"NotAnswered", {"0", "hotspare", "1:2"}, "", kProceed + kMustAnswerYes + Failed("HOTSPARE"), kMirror},
        RefusalCase{"LastChanceTaken", {"0", "hotspare", "1:2"}, "YES\nyes\n",
                    kAsked + kMustAnswerNo + Failed("HOTSPARE"), kMirror},
        RefusalCase{"NoDriveThere", {"0", "hotspare", "1:9"}, "YES\nNO\n",
                    "QUILLARC: No Device found at 1:9 to create HotSpare.\n" + Failed("HOTSPARE"), kMirror},
        // Four words: the add form, with "delete" as the drive.
        RefusalCase{"DeleteAlone", {"0", "hotspare", "delete"}, "YES\nNO\n",
                    "QUILLARC: Only Enclosure:Bay option type supported\n"
                    "QUILLARC: No Device found at delete to create HotSpare.\n" + Failed("HOTSPARE"),
                    kMirror},
        RefusalCase{"PlainDriveToTheDeleteForm", {"0", "hotspare", "Delete", "1:2"}, "YES\nNO\n",
                    "QUILLARC: The 1:2 is not a valid HotSpare device.\n" + Failed("HOTSPARE"), kMirror},
        RefusalCase{"NoNopromptForm", {"0", "hotspare", "1:2", "noprompt"}, "", kUsage + Failed("HOTSPARE"), kMirror},
        RefusalCase{"DeleteFormTooLong", {"0", "hotspare", "delete", "1:2", "noprompt"}, "",
                    kUsage + Failed("HOTSPARE"), kMirror},
        RefusalCase{"NoDrive", {"0", "hotspare"}, "", kUsage + Failed("HOTSPARE"), kMirror}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace raidconfig

namespace raidconfig {
namespace {

// The firmware refuses to release a hot spare (RAID action 0x1E).
TEST(HotSpareDeleteRefusedByFirmware, ShowsTheStatusAndKeepsTheSpare) {
    EmulatedMachine machine(WithFaults(
        Topology(kDrives, kMembers + R"(, {"number": 2, "handle": 22, "state": "HOT_SPARE", "hotSparePool": 1})",
                 Volume("RAID1")),
        R"({"function": 21, "action": 30, "iocStatus": "0x0008", "iocLogInfo": "0x31001E15"})"));
    const ProgramResult r = machine.Run({"0", "hotspare", "delete", "1:2"}, "YES\nNO\n");
    EXPECT_EQ(r.out, kBanner + kAsked + "QUILLARC: IocStatus = 8 IocLogInfo = 31001e15\n" +
                         "QUILLARC: Hot Spare disk delete failed.\n" + Failed("HOTSPARE"));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(DriveState(machine.Run({"0", "display"}).out, 1, 2), "Hot Spare (HSP)");
}

// The round trip an administrator rehearses on the built-in machine: a
// mirror made and removed, then a hot spare added and removed.
TEST(DefaultTopology, MirrorAndHotSpareRoundTrip) {
    EmulatedMachine machine;
    ASSERT_EQ(machine.Run({"0", "create", "raid1", "max", "2:3", "2:5", "noprompt"}).exitStatus, 0);
    const std::string block = VolumeBlock(machine.Run({"0", "display"}).out, 287);
    EXPECT_EQ(block.substr(block.find("  Physical hard disks")),
              "  Physical hard disks                     :\n"
              "  PHY[0] Enclosure#/Slot#                 : 2:3\n"
              "  PHY[1] Enclosure#/Slot#                 : 2:5\n");

    const ProgramResult deleted = machine.Run({"0", "deletevolume", "287", "noprompt"});
    EXPECT_EQ(deleted.out, kBanner + kPleaseWait + "QUILLARC: Volume deleted successfully.\n" + Done("DELETEVOLUME"));
    EXPECT_EQ(VolumeBlock(machine.Run({"0", "display"}).out, 287), "");

    EXPECT_EQ(machine.Run({"0", "hotspare", "2:6"}, "YES\nNO\n").exitStatus, 0);
    EXPECT_EQ(DriveState(machine.Run({"0", "display"}).out, 2, 6), "Hot Spare (HSP)");
    EXPECT_EQ(machine.Run({"0", "hotspare", "delete", "2:6"}, "YES\nNO\n").exitStatus, 0);
    EXPECT_EQ(DriveState(machine.Run({"0", "display"}).out, 2, 6), "Ready (RDY)");
}

}  // namespace
}  // namespace raidconfig
