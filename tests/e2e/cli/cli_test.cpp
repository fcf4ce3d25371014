// The program's answers to command lines that need no controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/emu_run.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::EmulatedMachine;
using testsupport::ForProgram;
using testsupport::kBanner;
using testsupport::ProgramResult;
using testsupport::ProgramUnderTest;
using testsupport::RunQuillarc;

// The Linux program runs alone, on a machine without the driver's control
// node; the UEFI and DOS programs exist only on their stand-in machines,
// here the emulated default machine.
ProgramResult RunProgramUnderTest(const std::vector<std::string>& args) {
    // The Linux program is run directly, with no emulator behind it, so it sees no control node at
    // all; the ListWithoutControlNodes case relies on this and applies only to "linux".
    if (ProgramUnderTest() == "linux") return RunQuillarc(args);
    // Every call builds a fresh default emulated machine, so no state or request history carries
    // from one case to the next.
    return EmulatedMachine().Run(args);
}

// The general usage text printed after "No command specified" and after kInvalidCommand. Tests
// compare output byte for byte, so its spelling, brackets and trailing spaces must stay exactly as
// the program prints them.
const std::string kUsage =
    "  quillarc <controller #> <command> <parameters> ...\n    where <controller #> is:\n      Number between 0 and 255\n"
    "    where <command> is:\n      DISPLAY    - display controller, volume and physical device info\n"
    "      LIST       - Lists all available Orvanta adapters (does not need ctlr #>\n"
    "      CREATE     - create an IR volume\n"
    "      DELETE     - Delete entire RAID configuration on the selected controller\n"
    "      DELETEVOLUME  - Delete a specific RAID Volume on the selected controller\n"
    "      HOTSPARE   - make drive a hot spare\n      STATUS     - display current volume status info\n"
    "      SETOFFLINE - set the physical disk to OFFLINE state\n"
    "      SETONLINE  - set the physical disk to ONLINE state\n"
    "      CONSTCHK   - Start Consistency Check operation on the specified IR Volume\n"
    "      ACTIVATE   - Activate an Inactive IR volume\n      LOCATE     - Locate a disk drive on an enclosure\n"
    "      LOGIR      - Upload or Clear IR Log data\n"
    "      BOOTIR     - Select an IR Boot Volume as primary boot device\n"
    "      BOOTENCL   - Select an Enclosure/Bay as primary boot device\n"
    "      ALTBOOTIR     - Select an IR Boot Volume as alternate boot device\n"
    "      ALTBOOTENCL   - Select an Enclosure/Bay as alternate boot device\n"
    "      HELP       - Display help information\n"
    "    where <parameters> are:\n      Command specific values; enter \"quillarc <controller #> <command>\"\n"
    "      to get command specific help\n";

// Printed in two roles: after kInvalidParameter when HELP has no keyword or an unknown one (exit
// 1), and as the help of HELP itself followed by kDone (exit 0).
const std::string kHelpHelp =
    "quillarc HELP <commandname> \n    where <commandname> is: \n"
    "        Command name of the supported quillarc command.\n\nExample: quillarc help create\n\n";
// Checked only through the DRY-RUN keyword in the Help test; no CliCase prints it.
const std::string kHelpDryRun =
    "quillarc --dry-run <controller #> <command> <parameters>\n"
    "    Runs the command's look-ups and checks without changing the controller:\n"
    "    nothing is written to it, and no question is asked. A command that would\n"
    "    change the controller prints one line saying what it would do, or every\n"
    "    reason it would fail (CREATE and HOTSPARE run the firmware's checks and\n"
    "    report all findings). The exit status is what a real run's would be.\n\n"
    "Example: quillarc --dry-run 0 create raid1 max 2:3 2:5\n\n";

// Differs from kHelpAltBootEncl only in the command word, "primary" and the example.
// HelpBootEnclIsNotAltBootEncl checks that the shorter keyword is not answered with the alternate
// text.
const std::string kHelpBootEncl =
    "quillarc <controller #> BOOTENCL <Enclosure:Bay> \n        where <controller #> is:\n"
    "            A controller number between 0 and 255.\n        where <Encl:Bay> is: \n"
    "            an Enclosure and a Bay pair identifying the disk drive you\n"
    "            wish to make as primary boot device.\n\nExample: quillarc 0 bootencl 1:4 \n\n";

// Reached by "help ALTBOOTENCL"; the keyword is matched without regard to case, as HelpAltBootEncl
// shows.
const std::string kHelpAltBootEncl =
    "quillarc <controller #> ALTBOOTENCL <Enclosure:Bay> \n        where <controller #> is:\n"
    "            A controller number between 0 and 255.\n        where <Encl:Bay> is: \n"
    "            an Enclosure and a Bay pair identifying the disk drive you\n"
    "            wish to make as alternate boot device.\n\nExample: quillarc 0 altbootencl 1:4 \n\n";

// The trailing spaces after "LIST" and "system." are part of the expected bytes.
const std::string kHelpList =
    "quillarc LIST \n    Displays all supported controllers present in the system. \n\nExamples: quillarc list\n\n";

// Both the CreateHelp case and the Help table expect this text, so a change here affects two
// tests.
const std::string kHelpCreate =
    "quillarc <controller #> CREATE <volume type> <size>\n   <Encl:Bay> [Volume Name] [noprompt]\n"
    "        where <controller #> is:\n        A controller number between 0 and 255.\n"
    "        where <volume type> is:\n        The type of the volume to create and is either RAID1 (or)\n"
    "           RAID1E (or) RAID0 (or) RAID10.\n        where <size> is:\n"
    "            The size of the RAID volume in Mbytes or 'MAX' for the maximum size available.\n"
    "            Size other than 'MAX' is not supported.\n        where <Encl:Bay> is:\n"
    "            A list of Encl:Bay pairs identifying the disk drives you\n"
    "            wish to include in the volume being created. If the volume type is\n"
    "            'RAID1', the first drive will be selected as the primary and the\n"
    "            second as the secondary drive.\n"
    "            For a type 'RAID1' volume exactly 2 disks must be specified.\n"
    "            For a type 'RAID1E' volume min of 3 disks must be specified.\n"
    "            For a type 'RAID0' volume min of 2 disks must be specified.\n"
    "            For a type 'RAID10' volume min of 4 disks must be specified.\n"
    "        where [Volume Name] is an optional argument that can be used\n"
    "            to identify a Volume with a user specified Alpha-numeric string\n"
    "        where noprompt is an optional argument that eliminates\n            warnings and prompts\n\n"
    "Examples: quillarc 0 create RAID0 MAX  1:0 1:1 testVol\n"
    "          quillarc 1 create RAID1E 300 1:4 1:5 1:8 noprompt\n\n";

// Holds literal tab characters. HelpLocateKeepsItsTabs checks that the program prints them as tabs
// rather than as spaces.
const std::string kHelpLocate =
    "quillarc <controller #> LOCATE <Encl:Bay> <Action> [Wait [Time]]\n    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n    where <Encl:Bay> is:\n"
    "      A valid Enclosure and Bay pair to identify\n      the drive\n    where <Action> is:\n"
    "      ON   -  turn ON the drives LED \n      OFF  -  turn OFF the drives LED \n"
    "    where [Wait [Time]] is: \n      Minimum time location indicator blink for a particular drive\n"
    "\t   optional option, valid only for ON action\n      Time -  Waiting time between 1 to 60 seconds\n\n"
    "Examples: quillarc 1 locate 1:3 ON \n\t\t   quillarc 1 locate 1:3 ON WAIT 10\n"
    "          quillarc 1 locate 1:3 OFF \n\n";

// Each help constant is listed once in the Help test's table, which pairs the upper-case keyword
// with its text.
const std::string kHelpDisplay =
    "quillarc <controller #> DISPLAY [filename] \n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "      and optional argument [filename] is any valid filename \n"
    "      to store output of DISPLAY cmd. \n"
    "\n"
    "Examples: quillarc 0 display \n"
    "          quillarc 0 display disp.txt \n"
    "\n";

// As with the other help texts, the trailing spaces on several lines are expected output.
const std::string kHelpDelete =
    "quillarc <controller #> DELETE [noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255 \n"
    "    where noprompt is an optional argument that eliminates \n"
    "     warnings and prompts. \n"
    "\n"
    "Examples: quillarc 2 delete \n"
    "          quillarc 0 delete noprompt\n"
    "\n";

const std::string kHelpDeleteVolume =
    "quillarc <controller #> DELETEVOLUME  [volumeID][noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "      VolumeId of specific volume to be deleted\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n"
    "\n"
    "Examples: quillarc 2 deletevolume 123 \n"
    "          quillarc 0 deletevolume 324 noprompt\n"
    "\n";

// The "[delete]" form is documented here, but only the help text itself is checked in this file.
const std::string kHelpHotSpare =
    "quillarc <controller #> HOTSPARE [delete] <Encl:Bay>\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where <Encl:Bay> is:\n"
    "      Enclosure and Bay # of drive that will become the hot spare disk.\n"
    "\n"
    "Examples: quillarc 0 hotspare 1:6\n"
    "          quillarc 1 hotspare delete 1:8\n"
    "\n";

const std::string kHelpStatus =
    "quillarc <controller #> STATUS\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "\n"
    "Examples: quillarc 0 status\n"
    "\n";

// Unlike most help texts, this one and kHelpSetOnline begin with two spaces and have no blank line
// before "Examples".
const std::string kHelpSetOffline =
    "  quillarc <controller #> SETOFFLINE <Encl:Bay> \n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <Encl:Bay> is:\n"
    "      A valid Enclosure and Bay pair to identify \n"
    "      the drive\n"
    "Examples: quillarc 0 setoffline 1:2 \n"
    "\n";

const std::string kHelpSetOnline =
    "  quillarc <controller #> SETONLINE <Encl:Bay> \n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <Encl:Bay> is:\n"
    "      A valid Enclosure and Bay pair to identify \n"
    "      the drive\n"
    "Examples: quillarc 0 setonline 1:2 \n"
    "\n";

// Expected after the banner for "help CONSTCHK", followed by kDone.
const std::string kHelpConstChk =
    "quillarc <controller #> CONSTCHK <volume id> [noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where <volume id> is:\n"
    "      Volume Id as shown in the DISPLAY command\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n"
    "\n"
    "Examples: quillarc 0 constchk 323\n"
    "          quillarc 2 constchk 121 noprompt\n"
    "\n";

const std::string kHelpActivate =
    "quillarc <controller #> ACTIVATE <volume id>\n"
    "    where <controller #> is:\n"
    "      A controller number between 0 and 255.\n"
    "    where <volume id> is:\n"
    "      A valid Volume Id of an Inactive IR volume \n"
    "\n"
    "Examples: quillarc 0 activate 211 \n"
    "\n";

// The longest help text; "Example:" is singular here, as it is for BOOTIR and ALTBOOTIR.
const std::string kHelpLogIr =
    "quillarc <controller #> LOGIR <action> [<filename>] [noprompt] \n"
    "        where <controller #> is: \n"
    "            A controller number between 0 and 255. \n"
    "        where <action> is: \n"
    "            upload - Uploads IR log entries to a file (default logir.log)\n"
    "            clear  - Erases IR log entries in the controller \n"
    "        where <filename> is: \n"
    "            An optional valid filename used with 'upload' action. If no \n"
    "            filename is specified, default of logir.log is used. \n"
    "        where noprompt is an optional argument that eliminates \n"
    "            warnings and prompts \n"
    "\n"
    "Example: quillarc 0 logir upload noprompt \n"
    "         quillarc 0 logir upload log.txt \n"
    "         quillarc 0 logir clear noprompt\n"
    "\n";

const std::string kHelpBootIr =
    "quillarc <controller #> BOOTIR <Volume ID>\n"
    "        where <controller #> is:\n"
    "            A controller number between 0 and 255.\n"
    "        where <Volume Id> is:\n"
    "            The Volume ID identifying the RAID Volume you\n"
    "            wish to make as primary boot device.\n"
    "\n"
    "Example: quillarc 0 bootir 232 \n"
    "\n";

const std::string kHelpAltBootIr =
    "quillarc <controller #> ALTBOOTIR <Volume ID>\n"
    "        where <controller #> is:\n"
    "            A controller number between 0 and 255.\n"
    "        where <Volume Id> is:\n"
    "            The Volume ID identifying the RAID Volume you\n"
    "            wish to make as alternate boot device.\n"
    "\n"
    "Example: quillarc 0 altbootir 232 \n"
    "\n";

// Follows every successful help text; no error path prints it, and those paths exit with 1.
const std::string kDone = "QUILLARC: Utility Completed Successfully.\n";
// The answer, with kUsage, to a lone word that is neither LIST nor HELP, to an index with no
// command, to LIST or HELP given after an index, and to an unknown command word.
const std::string kInvalidCommand = "QUILLARC: Invalid command specified.\n";
// Printed for an index that is not a number ("1a") or is empty, for "help display extra", where
// "help" is read as the index, and by the UEFI program for "-1", since it accepts digits alone.
const std::string kInvalidIndex = "QUILLARC: Invalid controller index specified.\n";
// Printed for 256. On Linux and DOS it is also printed for "-1", which the number conversion turns
// into a value above 255.
const std::string kIndexTooLarge = "QUILLARC: Controller Index is greater than supported Controllers 255.\n";
// Comes before kHelpHelp when the HELP keyword is missing or does not match a whole keyword; for
// example, "boot" is not taken as a prefix of BOOTIR.
const std::string kInvalidParameter = "QUILLARC: Invalid command parameter.\n";

// Index 255 is within range but names no controller. The "direct" program prints its own not-found
// line before this one, as ForProgram sets out in the NoControllerAtThisIndex case.
const std::string kNoController = "QUILLARC: No Controller Found at index 255.\n";

// The option is echoed exactly as typed, so "--Dry-Run" and "--JSON" keep their case in the
// message.
std::string Misplaced(const std::string& option) {
    return "QUILLARC: The option " + option + " must be given before the controller index.\n";
}

// One command line, its expected stdout and exit status, and the programs the case applies to.
struct CliCase {
    // Used as the gtest case name through the name generator, so each must be unique and a valid
    // identifier.
    const char* name;
    std::vector<std::string> args;
    // The test prepends kBanner itself, so this holds only the bytes that follow it.
    std::string out;  // after the banner
    int exitStatus;
    // A space-separated list. The test skips the case when ProgramUnderTest() is not found in it,
    // so "linux uefi" leaves DOS out.
    std::string programs = "linux uefi dos";  // the programs the case is about
};

// Makes gtest print a failing parameter by its name instead of a byte dump of the struct.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class CliTest : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliTest, PrintsExactlyTheseBytes) {
    const CliCase& c = GetParam();
    // The check is a substring search of programs, not a comparison of whole words.
    if (c.programs.find(ProgramUnderTest()) == std::string::npos) GTEST_SKIP() << "not a case of this program";
    const auto result = RunProgramUnderTest(c.args);
    // Output must match exactly, with no trailing text or missing newline.
    EXPECT_EQ(result.out, kBanner + c.out);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    // Every case expects an empty stderr, so even error messages are expected on stdout.
    EXPECT_EQ(result.err, "");
}

// Most cases exit with 1. Only well-formed HELP requests exit with 0, and those end in kDone.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliTest,
    ::testing::Values(
        CliCase{"Alone", {}, "QUILLARC: No command specified.\n" + kUsage, 1},
        CliCase{"TwoWordsNeitherListNorHelp", {"frobnicate"}, kInvalidCommand + kUsage, 1},
        CliCase{"IndexWithoutCommand", {"0"}, kInvalidCommand + kUsage, 1},
        CliCase{"ListTakesNoIndex", {"0", "list"}, kInvalidCommand + kUsage, 1},
        CliCase{"HelpIsNotAControllerCommand", {"0", "help"}, kInvalidCommand + kUsage, 1},
        CliCase{"UnknownCommandWord", {"0", "frobnicate", "x"}, kInvalidCommand + kUsage, 1},
        CliCase{"BareHelp", {"help"}, kInvalidParameter + kHelpHelp, 1},
        CliCase{"HelpUnknownKeyword", {"help", "frobnicate"}, kInvalidParameter + kHelpHelp, 1},
        CliCase{"HelpHelp", {"HELP", "help"}, kHelpHelp + kDone, 0},
        CliCase{"HelpCreate", {"help", "create"}, kHelpCreate + kDone, 0},
        CliCase{"HelpKeywordInAnyCase", {"Help", "LiSt"}, kHelpList + kDone, 0},
        CliCase{"HelpBootEnclIsNotAltBootEncl", {"HELP", "bootencl"}, kHelpBootEncl + kDone, 0},
        CliCase{"HelpAltBootEncl", {"help", "ALTBOOTENCL"}, kHelpAltBootEncl + kDone, 0},
        CliCase{"HelpLocateKeepsItsTabs", {"help", "locate"}, kHelpLocate + kDone, 0},
        CliCase{"HelpKeywordComparedWhole", {"help", "boot"}, kInvalidParameter + kHelpHelp, 1},
        // The DOS program's MFGPAGE help is in the DOS suite.
        CliCase{"NoManufacturingPageHelpBesideDos", {"help", "mfgpage"}, kInvalidParameter + kHelpHelp, 1,
                "linux uefi"},
        CliCase{"IndexAbove255", {"256", "display"}, kIndexTooLarge, 1},
        // The UEFI program's numbers are decimal digits alone: no sign.
        CliCase{"NegativeIndexWrapsAbove255", {"-1", "DISPLAY"}, ForProgram(kIndexTooLarge, {{"uefi", kInvalidIndex}}),
                1},
        CliCase{"IndexNotANumber", {"1a", "display"}, kInvalidIndex, 1},
        // Whatever a program's number conversion makes of the empty text.
        CliCase{"EmptyIndex", {"", "display"}, kInvalidIndex, 1},
        CliCase{"EmptyIndexOfADestructiveCommand", {"", "delete", "noprompt"}, kInvalidIndex, 1},
        CliCase{"HelpWithThreeWordsIsAnIndex", {"help", "display", "extra"}, kInvalidIndex, 1},
        CliCase{"NoControllerAtThisIndex", {"255", "display"},
                ForProgram(kNoController,
                           {{"direct", "QUILLARC: Controller with index 255 not found!\n" + kNoController}}),
                1},
        CliCase{"ListWithoutControlNodes", {"LiSt"}, "QUILLARC: QVSLib2 Error 1\n", 1, "linux"},
        // Global options go before the controller index, wherever they are
        // misplaced after it.
        CliCase{"DryRunAfterTheParameters", {"0", "create", "raid1", "max", "2:4", "2:5", "--dry-run", "noprompt"},
                Misplaced("--dry-run"), 1},
        CliCase{"JsonAsTheCommandWord", {"0", "--JSON", "display"}, Misplaced("--JSON"), 1},
        CliCase{"ShortJsonAfterTheCommand", {"0", "status", "-j"}, Misplaced("-j"), 1}),
    [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

// Every keyword of the help table answers with its whole text, the keyword
// given in upper case.
struct HelpCase {
    // Given in upper case. Mixed case is covered by HelpKeywordInAnyCase and HelpAltBootEncl.
    const char* keyword;
    // Points at one of the namespace-scope help constants, which outlive the test.
    const std::string* text;
};

TEST(Help, EveryKeywordPrintsItsWholeText) {
    // Covers 19 keywords, including DRY-RUN, the only check of kHelpDryRun. MFGPAGE is absent
    // because only the DOS program has it.
    const HelpCase cases[] = {
        {"LIST", &kHelpList},           {"DISPLAY", &kHelpDisplay},         {"CREATE", &kHelpCreate},
        {"DELETE", &kHelpDelete},       {"DELETEVOLUME", &kHelpDeleteVolume}, {"HOTSPARE", &kHelpHotSpare},
        {"STATUS", &kHelpStatus},       {"SETOFFLINE", &kHelpSetOffline},   {"SETONLINE", &kHelpSetOnline},
        {"CONSTCHK", &kHelpConstChk},   {"ACTIVATE", &kHelpActivate},       {"LOCATE", &kHelpLocate},
        {"LOGIR", &kHelpLogIr},         {"BOOTIR", &kHelpBootIr},           {"BOOTENCL", &kHelpBootEncl},
        {"ALTBOOTIR", &kHelpAltBootIr}, {"ALTBOOTENCL", &kHelpAltBootEncl}, {"HELP", &kHelpHelp},
        {"DRY-RUN", &kHelpDryRun},
    };
    // On UEFI and DOS, each keyword runs against its own new emulated machine through
    // RunProgramUnderTest.
    for (const HelpCase& c : cases) {
        const auto result = RunProgramUnderTest({"help", c.keyword});
        // The whole text followed by kDone is expected, so a truncated or extended help fails
        // here.
        EXPECT_EQ(result.out, kBanner + *c.text + kDone) << c.keyword;
        EXPECT_EQ(result.exitStatus, 0) << c.keyword;
        EXPECT_EQ(result.err, "") << c.keyword;
    }
}

// A misplaced option is refused before the program reaches any controller:
// the emulator sees no request at all and nothing changes.
TEST(MisplacedOption, NothingReachesTheController) {
    // Pairs a command line with the option spelling that the refusal message must echo.
    const struct {
        std::vector<std::string> args;
        std::string option;
    } lines[] = {
        {{"0", "create", "raid1", "max", "2:4", "2:5", "--dry-run", "noprompt"}, "--dry-run"},
        {{"0", "logir", "clear", "--Dry-Run", "noprompt"}, "--Dry-Run"},
        {{"0", "delete", "noprompt", "--json"}, "--json"},
    };
    // The lines cover an option after the parameters, one in mixed case, and one after a
    // destructive command's noprompt.
    for (const auto& [args, option] : lines) {
        // A fresh machine for each line, so the request log and state file can only reflect this
        // one run.
        EmulatedMachine machine;
        const std::string requests = machine.dir().File("requests.log");
        // Tells the emulator to log every firmware request it receives to this file.
        const ProgramResult r = machine.Run(args, "", {{"QUILLARC_EMU_REQUEST_LOG", requests}});
        EXPECT_EQ(r.out, kBanner + Misplaced(option)) << option;
        EXPECT_EQ(r.exitStatus, 1) << option;
        // An empty log means the refusal came before any request reached the emulated controller.
        EXPECT_EQ(testsupport::ReadFile(requests), "") << option;
        // The state file is expected to read back empty, meaning no changed state was saved for
        // the run.
        EXPECT_EQ(testsupport::ReadFile(machine.dir().File("state.json")), "") << option;
    }
}

}  // namespace
