// CONSTCHK and ACTIVATE through the real binary: what each prints, its exit
// status, and whether the firmware started the check or took the volume in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/raid_ops/raid_ops_fixture.h"

namespace {

using namespace raidops;
using testsupport::EmulatedMachine;

// A wrong argument count prints the usage with a line end of its own; an
// invalid volume ID prints it bare.
const std::string kConstChkUsage =
    "  quillarc <controller #> CONSTCHK <volume id> [noprompt]\n    where <controller #> is:\n      Number between 0 "
    "and 255\n    where <volume id> is:\n      Volume Id as shown in the DISPLAY command\n    where noprompt is an "
    "optional argument that eliminates\n      warnings and prompts\n";
// The last line ends in a space before the line end, and the expected output must match it byte
// for byte.
const std::string kActivateUsage =
    "  quillarc <controller #> ACTIVATE <volume id>\n    where <controller #> is:\n      A controller number between 0 "
    "and 255.\n    where <volume id> is:\n      A valid Volume Id of an Inactive IR volume \n";
// Printed only when noprompt is absent, and it ends without a line end. The program's next line
// follows it directly, because the typed answer is not part of stdout.
const std::string kPrompt =
    "You are about to start consistency check operation on the specified IR Volume.\n\n"
    "Are you sure you want to proceed (YES/NO)? ";
// The same line both with and without the prompt; with the prompt, it appears only after a yes or
// YES answer.
const std::string kStarted = "QUILLARC: Consistency Check Operation started on IR Volume.\n";

// The UEFI program reads numbers in decimal only.
const std::string kHexZero = testsupport::ForProgram("0x0", {{"uefi", "0"}});
// 0x12c is 1*256 + 2*16 + 12 = 300 and 0x12d is 301, so the same case reaches the same volume
// whether the program reads hex or decimal.
const std::string kHex300 = testsupport::ForProgram("0x12c", {{"uefi", "300"}});
const std::string kHex301 = testsupport::ForProgram("0x12d", {{"uefi", "301"}});

struct Case {
    const char* name;
    std::function<void(json&)> setUp;
    std::vector<std::string> args;
    // Fed to the program's stdin; only read when the prompt is shown. A Y answer aborts the check.
    std::string input;
    std::string output;  // between the banner and the closing lines
    int exitStatus;
    bool checkRuns;       // on volume 300 afterwards
    // Judged from the saved state: no foreign mark and bit 0x04 of the status flags cleared.
    bool volume301Active;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// With both lists empty, each command reports that there are no IR volumes. FindVolume then finds
// nothing, so the after-run checks are skipped.
void NoVolumes(json& t) {
    Adapter0(t)["volumes"] = json::array();
    Adapter0(t)["physDisks"] = json::array();
}

// Disk 1 offline with reason 5 and no spare to replace it; the firmware then refuses a check on
// the degraded volume with IocStatus 8.
void Degraded(json& t) {
    PhysDisk(t, 1)["state"] = "OFFLINE";
    PhysDisk(t, 1)["offlineReason"] = 5;
    RemovePhysDisk(t, 2);
    VolumeOf(t, 300)["state"] = "DEGRADED";
    VolumeOf(t, 300)["statusFlags"] = "0x1";
}

// The expected texts are exact, down to the space before the "!" in ACTIVATE's no-such-volume
// line. The ActivateBeyondVolumeLimit case sets maxVolumes to 1 while volume 300 is already
// active, so bringing in 301 is refused.
const Case kCases[] = {
    {"ConstChkNoPrompt", nullptr, {"0", "constchk", "300", "noprompt"}, "", kStarted + Completed("CONSTCHK"), 0, true,
     false},
    {"ConstChkAnsweredYes", nullptr, {"0", "constchk", "300"}, "yes\n", kPrompt + kStarted + Completed("CONSTCHK"), 0,
     true, false},
    {"ConstChkAnsweredY", nullptr, {"0", "constchk", "300"}, "Y\n",
     kPrompt + "QUILLARC: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n" + Failed("CONSTCHK"), 1,
     false, false},
    {"ConstChkHexIdAndUpperCaseNoPrompt", nullptr, {"0", "CONSTCHK", kHex300, "NOPROMPT"}, "",
     kStarted + Completed("CONSTCHK"), 0, true, false},
    {"ConstChkInvalidVolumeId", nullptr, {"0", "constchk", "3OO", "noprompt"}, "",
     "QUILLARC: Invalid Volume ID specified \"3OO\"!\n" + kConstChkUsage + Failed("CONSTCHK"), 1, false, false},
    // Refused before the volume is looked for, naming the controller as typed.
    {"ConstChkDisabled", [](json& t) { Adapter0(t)["settings"]["manufacturing10Flags"] = "0x20000"; },
     {kHexZero, "constchk", "999", "noprompt"}, "",
     "QUILLARC: IRCC is disabled on controller " + kHexZero + "\n" + Failed("CONSTCHK"),
     1, false, false},
    {"ConstChkNoSuchVolume", nullptr, {"0", "constchk", "999", "noprompt"}, "",
     "QUILLARC: There is no IR volume on the controller with Volume ID = 999!\n" + Failed("CONSTCHK"), 1, false, false},
    {"ConstChkDegradedVolume", Degraded, {"0", "constchk", "300", "noprompt"}, "",
     "QUILLARC: IocStatus = 8 IocLogInfo = 31002114\n" + Failed("CONSTCHK"), 1, false, false},
    {"ConstChkNoVolumes", NoVolumes, {"0", "constchk", "300", "noprompt"}, "",
     "QUILLARC: there are no IR volumes on the controller!\n" + Failed("CONSTCHK"), 1, false, false},
    {"ConstChkWithoutVolumeId", nullptr, {"0", "constchk"}, "", kConstChkUsage + "\n" + Failed("CONSTCHK"), 1, false,
     false},
    // noprompt is taken out where it stands; a word it leaves is read.
    {"ConstChkNopromptBeforeTheId", nullptr, {"0", "constchk", "noprompt", "300"}, "", kStarted + Completed("CONSTCHK"),
     0, true, false},
    {"ConstChkSecondIdIsNotPassedOver", nullptr, {"0", "constchk", "300", "301"}, "yes\n",
     kConstChkUsage + "\n" + Failed("CONSTCHK"), 1, false, false},

    {"ActivateInactiveVolume", nullptr, {"0", "activate", "301"}, "",
     "QUILLARC: ACTIVATE Volume 301 Passed!\n" + Completed("ACTIVATE"), 0, false, true},
    {"ActivateByHexId", nullptr, {"0", "activate", kHex301}, "",
     "QUILLARC: ACTIVATE Volume 301 Passed!\n" + Completed("ACTIVATE"), 0, false, true},
    {"ActivateActiveVolume", nullptr, {"0", "activate", "300"}, "",
     "QUILLARC: RAID Volume not in INACTIVE state.\n" + Failed("ACTIVATE"), 1, false, false},
    {"ActivateNoSuchVolume", nullptr, {"0", "activate", "999"}, "",
     "QUILLARC: There is no IR volume on the controller with Volume ID = 999 !\n" + Failed("ACTIVATE"), 1, false, false},
    {"ActivateBeyondVolumeLimit", [](json& t) { Adapter0(t)["settings"]["iocPage6"] = {{"maxVolumes", 1}}; },
     {"0", "activate", "301"}, "",
     "QUILLARC: IocStatus = 8 IocLogInfo = 31001107\nQUILLARC: ACTIVATE Volume 301 Failed!\n" + Failed("ACTIVATE"), 1,
     false, false},
    {"ActivateInvalidVolumeId", nullptr, {"0", "activate", "-"}, "",
     "QUILLARC: Invalid Volume ID specified \"-\"!\n" + kActivateUsage + Failed("ACTIVATE"), 1, false, false},
    {"ActivateNoVolumes", NoVolumes, {"0", "activate", "301"}, "",
     "QUILLARC: there are no IR volumes on the controller!\n" + Failed("ACTIVATE"), 1, false, false},
    {"ActivateExtraArgument", nullptr, {"0", "activate", "301", "noprompt"}, "",
     kActivateUsage + "\n" + Failed("ACTIVATE"), 1, false, false},
};

class VolumeCommands : public testing::TestWithParam<Case> {};

TEST_P(VolumeCommands, PrintsAndLeavesTheFirmwareAsExpected) {
    const Case& c = GetParam();
    json topology = BaseTopology();
    if (c.setUp) c.setUp(topology);
    EmulatedMachine machine(topology.dump());
    // Unlike the SETONLINE and SETOFFLINE tests, this passes stdin input, which the prompt cases
    // need.
    const auto r = machine.Run(c.args, c.input);
    EXPECT_EQ(r.out, kBanner + c.output);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, c.exitStatus);

    const json adapter = SavedAdapter(machine);
    // Skipped when volume 300 is absent, as in the NoVolumes cases.
    if (const json* v300 = FindVolume(adapter, 300)) {
        // A volume without an operation counts as kind 0; kind 3 is the consistency check.
        const long long kind = v300->contains("operation") ? Number((*v300)["operation"]["kind"]) : 0;
        EXPECT_EQ(kind == 3, c.checkRuns);
        // The 0x80000 status bit must agree with the operation kind; STATUS names a volume
        // carrying this bit as running a Consistency Check.
        EXPECT_EQ((Number((*v300)["statusFlags"]) & 0x80000) != 0, c.checkRuns);
    }
    if (const json* v301 = FindVolume(adapter, 301)) {
        // A volume without a foreign field counts as not foreign.
        EXPECT_EQ(!v301->value("foreign", false), c.volume301Active);
        EXPECT_EQ((Number((*v301)["statusFlags"]) & 0x04) == 0, c.volume301Active);
    }
}

// The generated test names come from Case::name, so each name must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeCommands, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
