// --dry-run through the real binary: every command that would change the
// controller says what it would do, or every reason it would fail, and the
// emulated controller's saved state is the same byte for byte afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/raid_ops/raid_ops_fixture.h"

namespace {

using namespace raidops;
using testsupport::EmulatedMachine;

// One row of the table below: name becomes the test's name, output is compared to what follows the
// banner exactly, and exitStatus is checked on its own.
struct Case {
    const char* name;
    bool defaultMachine;            // the built-in machine, else the small one of the fixture
    std::vector<std::string> args;  // after --dry-run
    std::string output;             // between the banner and the closing lines
    int exitStatus;
    bool smallBay3 = false;         // the fixture's 2:3 holds half of volume 300
};

// Lets gtest show a failing row by its name instead of a byte dump of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Wraps a sentence in the prefix and suffix that every dry-run line shares, e.g. DryRun("hot spare
// 2:2 would be deleted") gives "QUILLARC: Dry run: hot spare 2:2 would be deleted; nothing was
// changed.\n".
std::string DryRun(const std::string& what) { return "QUILLARC: Dry run: " + what + "; nothing was changed.\n"; }

// A command that would succeed expects one DryRun line, then Completed with status 0. A command
// the dry run finds a reason to refuse expects the refusal lines, then Failed with status 1.
const Case kCases[] = {
    {"CreateNamesTheMaximumSize", true, {"0", "create", "raid1", "max", "2:3", "2:5"},
     DryRun("a raid1 volume of 1144129 MB (the most the drives allow) would be created from 2:3 2:5") +
         Completed("CREATE"),
     0},
    {"CreateWithASize", true, {"0", "create", "raid0", "1000", "2:3", "2:5", "2:6"},
     DryRun("a raid0 volume of 1000 MB would be created from 2:3 2:5 2:6") + Completed("CREATE"), 0},
    {"CreateFindings", true, {"0", "create", "raid1", "max", "2:4", "2:7"},
     "QUILLARC: Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives\n"
     "QUILLARC: Volume creation failed.\n" +
         Failed("CREATE"),
     1},
    {"CreateRefusedByItsArguments", false, {"0", "create", "raid1", "max", "2:3", "2:0"},
     "QUILLARC: Drive specified by 2:0 is not available to create a RAID volume.\n" + Failed("CREATE"), 1},
    {"DeleteListsEveryVolume", false, {"0", "delete", "noprompt"},
     DryRun("volume 300, 301 and 1 hot spare(s) would be deleted") + Completed("DELETE"), 0},
    {"DeleteVolume", false, {"0", "deletevolume", "300"},
     DryRun("volume 300 would be deleted, and the hot spare(s) kept for the volumes left") + Completed("DELETEVOLUME"), 0},
    {"HotSpareAdd", true, {"0", "hotspare", "2:6"}, DryRun("2:6 would become a global hot spare") + Completed("HOTSPARE"),
     0},
    {"HotSpareFindings", false, {"0", "hotspare", "2:3"},
     "QUILLARC: Cannot add HotSpare as the size of the drive is smaller than the size of exising volumes. The minimum "
     "required HotSpare drive size is 1073741312 Bytes.\n"
     "QUILLARC: Hot Spare disk create failed.\n" +
         Failed("HOTSPARE"),
     1, true},
    {"HotSpareDelete", false, {"0", "hotspare", "delete", "2:2"},
     DryRun("hot spare 2:2 would be deleted") + Completed("HOTSPARE"), 0},
    {"SetOffline", false, {"0", "setoffline", "2:1"},
     DryRun("the drive specified by 2:1 would be set offline") + Completed("SETOFFLINE"), 0},
    {"ConstChk", false, {"0", "constchk", "300"},
     DryRun("a consistency check would start on volume 300") + Completed("CONSTCHK"), 0},
    {"Activate", false, {"0", "activate", "301"}, DryRun("volume 301 would be activated") + Completed("ACTIVATE"), 0},
    {"LocateWithWait", false, {"0", "locate", "2:3", "on", "wait", "5"},
     DryRun("the locate indicator of bay 2:3 would be turned on (slot status 0x1 to 0x20001)") + Completed("LOCATE"), 0},
    {"BootIr", false, {"0", "bootir", "300"},
     DryRun("BOOTIR would name the volume with WWID 0x600A0C1000000300 in BIOS page 2") + Completed("BOOTIR"), 0},
    {"BootEncl", false, {"0", "bootencl", "2:3"},
     DryRun("BOOTENCL would name enclosure 0x50AF0C1000400002 slot 3 in BIOS page 2") + Completed("BOOTENCL"), 0},
    {"LogIrClear", true, {"0", "logir", "clear"},
     DryRun("the 4 entries of the IR event log would be cleared") + Completed("LOGIR"), 0},
    {"LogIrUploadWritesNoFile", true, {"0", "logir", "upload", "kept.log"},
     DryRun("the 4 entries of the IR event log would be written to the file kept.log") + Completed("LOGIR"), 0},
    {"LogIrUploadToTheDefaultFile", true, {"0", "logir", "upload", "noprompt"},
     DryRun("the 4 entries of the IR event log would be written to the file logir.log") + Completed("LOGIR"), 0},
};

// Holds no state; each Case in kCases becomes one instance.
class DryRunCase : public ::testing::TestWithParam<Case> {};

// Changes the state first, snapshots it, plants kept.log, runs the dry run, then checks its text
// and status and that the state and files are untouched.
TEST_P(DryRunCase, SaysWhatItWouldDoAndChangesNothing) {
    const Case& c = GetParam();
    // Always built, but only used when the row does not ask for the built-in machine.
    json topology = BaseTopology();
    // Device handle 14 is the drive in bay 2:3 in BaseTopology; this cuts it from 3145728 blocks
    // to 1048576, a third of its size.
    if (c.smallBay3) {
        for (auto& d : Adapter0(topology)["devices"])
            if (d["handle"] == 14) d["blocks"] = 1048576;
    }
    // An empty topology string selects the emulator's built-in machine. The fixture has no drive
    // in bay 2:4, so its setup locate uses 2:0 instead.
    EmulatedMachine machine(c.defaultMachine ? "" : topology.dump());
    // A real change first, so the state file exists and has something to lose.
    ASSERT_EQ(machine.Run({"0", "locate", c.defaultMachine ? "2:4" : "2:0", "on"}).exitStatus, 0);
    // Raw bytes, so that a rewrite with the same meaning but different formatting still fails the
    // comparison.
    const std::string before = testsupport::ReadFile(machine.dir().File("state.json"));
    // Makes sure the snapshot holds saved state, so the later comparison shows that a dry run
    // leaves existing state alone, not only that it creates none.
    ASSERT_FALSE(before.empty());
    // Nor does a dry run write a file: one there keeps what it holds, and
    // none is made.
    testsupport::WriteFile(machine.dir().File("kept.log"), "the only copy\n");

    std::vector<std::string> args = {"--dry-run"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = machine.Run(args);
    // The text must match exactly: the banner, then the row's lines, with nothing else.
    EXPECT_EQ(r.out, kBanner + c.output);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_EQ(testsupport::ReadFile(machine.dir().File("state.json")), before);
    // LogIrUploadWritesNoFile names kept.log as its target, so the planted text must survive.
    EXPECT_EQ(testsupport::ReadFile(machine.dir().File("kept.log")), "the only copy\n");
    // logir.log is the default upload file used by LogIrUploadToTheDefaultFile; a nonzero result
    // from access with F_OK means no such file was created.
    EXPECT_NE(access(machine.dir().File("logir.log").c_str(), F_OK), 0);
}

// Names each instance after Case::name, so the names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DryRunCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
