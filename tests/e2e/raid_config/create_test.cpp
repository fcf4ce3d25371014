// CREATE through the real binary against the emulated controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/raid_config/raid_config_support.h"

namespace raidconfig {
namespace {

// The output of every successful CREATE in these tests: the please-wait text, the success
// sentence, then the command's Done line, with the banner added by each test in front.
const std::string kCreated = kPleaseWait + "QUILLARC: Volume created successfully.\n" + Done("CREATE");
// The first text shown before the confirmation questions when noprompt is not given; the trailing
// blank before the newline is part of what the program prints.
const std::string kIntro = "You are about to create an IR volume. \n\n";
// Shown as a third question only when the size is not MAX and noprompt is absent; the text ends
// without a newline because the answer follows on the same line.
const std::string kSizeWarning =
    "WARNING: You are creating a volume with size other than 'MAX'.\n"
    "         Do you want to continue with volume creation (YES/NO)? ";
// The CREATE usage text printed for refusals of the command line itself, such as a wrong drive
// count, an unknown type or a bad size; it ends with an empty line.
const std::string kUsage =
    "  The format of the CREATE command is\n"
    "    quillarc <controller #> create <volume type> <size>\n"
    "    <Encl:Bay> [Volume Name] [EnablePI][noprompt]\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <volume type> is:\n"
    "          The type of the volume to create and is either RAID1 (or)\n"
    "          RAID1E (or) RAID0 (or) RAID10.\n"
    "      where <size> is:\n"
    "          The size of the RAID volume in Mbytes or 'MAX' for the maximum size available.\n"
    "      where <Encl:Bay> is:\n"
    "          A list of Encl:Bay pairs identifying the disk drives you\n"
    "          wish to include in the volume being created. If the volume type is\n"
    "          'RAID1', the first drive will be selected as the primary and the\n"
    "          second as the secondary drive.\n"
    "          For a type 'RAID1' volume exactly 2 disks must be specified.\n"
    "          For a type 'RAID1E' volume min of 3 disks must be specified.\n"
    "          For a type 'RAID0' volume min of 2 disks must be specified.\n"
    "          For a type 'RAID10' volume min of 4 disks must be specified.\n"
    "      where [Volume Name] is an optional argument that can be used\n"
    "          to identify a Volume with a user specified Alpha-numeric string\n"
    "      where [EnablePI] is an optional argument that can be used\n"
    "          to create a PI enabled volume\n"
    "      where noprompt is an optional argument that eliminates\n"
    "          warnings and prompts\n"
    "\n";
// A refusal of the library's checks: the last request (a page read) went
// well, then the sentences, then the failure line.
std::string Refused(const std::string& sentences) {
    return kPleaseWait + "QUILLARC: IocStatus = 0 IocLogInfo = 0\n" + sentences + "QUILLARC: Volume creation failed.\n" +
           Failed("CREATE");
}

// The default topology's free SAS drives hold 2344225968 blocks: 1144641 MiB
// once rounded down to whole MiB, less the 512 MiB the firmware keeps for its
// metadata, 1144129 MiB each. Volumes the firmware creates get the handle
// after the topology's two, 287.
struct CreatedCase {
    // The test suffix, taken by the name generator of the instantiation below.
    const char* name;
    // The words after "0 create"; the test puts the controller index and the command in front.
    std::vector<std::string> args;
    // The fields below describe what DISPLAY must show for the new volume 287: its RAID level, its
    // size in MB, its members as Encl:Slot in PHY order, and its name, where an empty name means
    // no name line may appear.
    std::string level;
    long long sizeMb;
    std::vector<std::string> members;
    std::string volumeName;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CreatedCase& c, std::ostream* os) { *os << c.name; }

class CreateVolume : public ::testing::TestWithParam<CreatedCase> {};

// Creates the volume on the default topology, then reads it back through a separate DISPLAY run,
// so the check goes through the firmware state and not through the CREATE output.
TEST_P(CreateVolume, IsCreatedAndShownByDisplay) {
    const CreatedCase& c = GetParam();
    EmulatedMachine machine;
    std::vector<std::string> args{"0", "create"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The answer text is left out here; every case carries noprompt, so no question is asked.
    const ProgramResult created = machine.Run(args);
    EXPECT_EQ(created.out, kBanner + kCreated);
    EXPECT_EQ(created.exitStatus, 0);

    // An empty block means DISPLAY showed no volume 287; the ASSERT stops the test there, before
    // the member list is cut out of an empty string.
    const std::string block = VolumeBlock(machine.Run({"0", "display"}).out, 287);
    ASSERT_NE(block, "");
    EXPECT_NE(block.find("  RAID level                              : " + c.level + "\n"), std::string::npos) << block;
    EXPECT_NE(block.find("  Size (in MB)                            : " + std::to_string(c.sizeMb) + "\n"),
              std::string::npos)
        << block;
    // Builds the expected tail of the block: the header line, then one PHY[k] line per member with
    // k counted from 0 in the order the case lists them, for example PHY[0] 2:5 then PHY[1] 2:3
    // for the swapped mirror.
    std::string members = "  Physical hard disks                     :";
    for (size_t k = 0; k < c.members.size(); ++k) {
        members += "\n  PHY[" + std::to_string(k) + "] Enclosure#/Slot#                 : " + c.members[k];
    }
    // Comparing from the members header to the end of the block requires the member lines to be
    // the block's last lines, with nothing after them.
    EXPECT_EQ(block.substr(block.find("  Physical hard disks")), members + "\n");
    const std::string nameLine = "  Volume Name                             : " + c.volumeName + "\n";
    // The name line must appear exactly when the case gave a name, so a word taken for a name by
    // mistake also fails.
    EXPECT_EQ(block.find(nameLine) != std::string::npos, !c.volumeName.empty()) << block;
}

// Expected sizes follow from 1144129 MiB per drive: RAID1 keeps one drive's worth (1144129),
// RAID1E of three keeps half of 3 × 1144129 rounded down (1716193), RAID0 of two and RAID10 of
// four both keep 2288258, and RAID0 of three keeps 3432387. The hexadecimal size 0x400 is 1024 MB;
// the uefi program is given the decimal word instead.
INSTANTIATE_TEST_SUITE_P(
    Levels, CreateVolume,
    ::testing::Values(
        CreatedCase{"Raid1", {"raid1", "max", "2:3", "2:5", "noprompt"}, "RAID1", 1144129, {"2:3", "2:5"}, ""},
        // Primary and secondary keep the order they were named in.
        CreatedCase{"Raid1SecondaryFirst", {"RAID1", "MAX", "2:5", "2:3", "NOPROMPT"}, "RAID1", 1144129, {"2:5", "2:3"}, ""},
        CreatedCase{"Raid1EOfThree", {"raid1e", "Max", "2:3", "2:4", "2:5", "noprompt"}, "RAID1E", 1716193,
                    {"2:3", "2:4", "2:5"}, ""},
        CreatedCase{"Raid0OfTwo", {"raid0", "max", "2:3", "2:5", "noprompt"}, "RAID0", 2288258, {"2:3", "2:5"}, ""},
        CreatedCase{"Raid10OfFour", {"raid10", "max", "2:3", "2:4", "2:5", "2:6", "noprompt"}, "RAID10", 2288258,
                    {"2:3", "2:4", "2:5", "2:6"}, ""},
        CreatedCase{"SizeInHexadecimalMegabytes", {"raid1", testsupport::ForProgram("0x400", {{"uefi", "1024"}}), "2:3", "2:5", "noprompt"}, "RAID1", 1024,
                    {"2:3", "2:5"}, ""},
        CreatedCase{"NameOfFifteenCharacters", {"raid1", "max", "2:3", "2:5", "Fifteen_chars15", "noprompt"}, "RAID1",
                    1144129, {"2:3", "2:5"}, "Fifteen_chars15"},
        // noprompt is taken out where it stands: the drive after it is a
        // member, and the word before the name is no name.
        CreatedCase{"NopromptBetweenDrives", {"raid0", "max", "2:3", "2:4", "noprompt", "2:5"}, "RAID0", 3432387,
                    {"2:3", "2:4", "2:5"}, ""},
        CreatedCase{"NopromptBeforeTheName", {"raid1", "max", "NOPROMPT", "2:3", "2:5", "Mirror"}, "RAID1", 1144129,
                    {"2:3", "2:5"}, "Mirror"}),
    [](const ::testing::TestParamInfo<CreatedCase>& info) { return std::string(info.param.name); });

// Two solid-state drives formatted with protection information; the
// controller offers PI (its manufacturing page 10 default).
const std::string kPiDrives = Topology(
    R"({"handle": 20, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 4194304, "medium": "SSD", "piCapable": true, "piType": 1},
       {"handle": 21, "enclosure": 1, "slot": 1, "phy": 1, "blocks": 4194304, "medium": "SSD", "piCapable": true, "piType": 1},
       {"handle": 22, "enclosure": 1, "slot": 2, "phy": 2, "blocks": 4194304, "medium": "SSD"})");

// Each case runs on a fresh machine with no volumes, so the created volume gets ID 285 here, not
// 287 as on the default topology.
TEST(CreateWithPi, EnablePIMakesAProtectedVolume) {
    // EnablePI is matched in any letter case; it is the only thing that differs between the first
    // two cases and the third.
    const std::string piEnabled = "  PI Supported                            : Yes\n"
                                  "  PI Enabled                              : Yes\n";
    const std::string piNotEnabled = "  PI Supported                            : Yes\n"
                                     "  PI Enabled                              : No\n";
    struct {
        std::vector<std::string> args;
        std::string piLines;
    } const cases[] = {
        {{"0", "create", "raid1", "max", "1:0", "1:1", "PiVol", "EnablePI", "noprompt"}, piEnabled},
        {{"0", "create", "raid1", "max", "1:0", "1:1", "enablepi", "noprompt"}, piEnabled},
        {{"0", "create", "raid1", "max", "1:0", "1:1", "noprompt"}, piNotEnabled},
    };
    // args[6] is the first word after the two drives: "PiVol", "enablepi" or "noprompt"; it tags
    // failures and decides whether a name line is expected.
    for (const auto& c : cases) {
        EmulatedMachine machine(kPiDrives);
        const ProgramResult created = machine.Run(c.args);
        EXPECT_EQ(created.out, kBanner + kCreated) << c.args[6];
        const std::string block = VolumeBlock(machine.Run({"0", "display"}).out, 285);
        // The text up to the status line must be exactly the ID line, the two PI lines and, for
        // the named case only, the name line, so both the lines and their order are fixed.
        EXPECT_EQ(block.substr(0, block.find("  Status of volume")),
                  "  Volume ID                               : 285\n" + c.piLines +
                      (c.args[6] == "PiVol" ? "  Volume Name                             : PiVol\n" : ""));
    }
}

// Drive 1:2 has no piCapable or piType entry, unlike 1:0 and 1:1.
TEST(CreateWithPi, EnablePIRefusesADriveWithoutPi) {
    EmulatedMachine machine(kPiDrives);
    // The state is taken before the run and compared after it, so a refused CREATE may leave no
    // trace on the controller.
    const std::string before = StateText(machine);
    const ProgramResult r = machine.Run({"0", "create", "raid1", "max", "1:0", "1:2", "EnablePI", "noprompt"});
    // Drive 1:2 is the host's target 2 on bus 0; the direct programs have no
    // host numbering and register every device at 0/0.
    EXPECT_EQ(r.out, kBanner + Refused("QUILLARC: Invalid drive specified at Bus:0 Target:" +
                                       testsupport::ForProgram("2", {{"direct", "0"}}) +
                                       ". The drive type is invalid.\n"));
    // The bus and target in the message depend on the program under test; ForProgram picks "0" for
    // the direct programs and "2" for the others.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(StateText(machine), before);
}

// Every refusal: exact output, exit status 1, and nothing changed on the
// controller.
struct RefusalCase {
    // The test suffix, used by the name generator of the refusal instantiation.
    const char* name;
    // The words after "0 create"; the test puts the index and command in front.
    std::vector<std::string> args;
    // The exact expected output after the banner.
    std::string out;
    std::string topology = "";                // "" = the default topology
    std::vector<std::string> firstRun = {};  // a run that succeeds before the refused one
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class CreateRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CreateRefusal, PrintsWhyAndChangesNothing) {
    const RefusalCase& c = GetParam();
    // An empty topology string is handed to EmulatedMachine as is and gives the default topology.
    EmulatedMachine machine(c.topology);
    // The preparing run must succeed; otherwise the refusal checked afterwards could come from a
    // different cause.
    if (!c.firstRun.empty()) {
        ASSERT_EQ(machine.Run(c.firstRun).exitStatus, 0);
    }
    // The state is taken after the preparing run, so only the refused run's changes are compared.
    const std::string before = StateText(machine);
    std::vector<std::string> args{"0", "create"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = machine.Run(args);
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(StateText(machine), before);
}

// Usage text followed by the CREATE failure line, for refusals of the command line.
const std::string kUsageFailed = kUsage + Failed("CREATE");
// Four drives in enclosure 1, slots 0 to 3, 4194304 blocks each, with no volumes; the refusals
// below pair them with firmware settings through Topology's last argument.
const std::string kFourDrives =
    R"({"handle": 20, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 4194304},
       {"handle": 21, "enclosure": 1, "slot": 1, "phy": 1, "blocks": 4194304},
       {"handle": 22, "enclosure": 1, "slot": 2, "phy": 2, "blocks": 4194304},
       {"handle": 23, "enclosure": 1, "slot": 3, "phy": 3, "blocks": 4194304})";
// Only one drive exists, but page 6 allows 16 drives for RAID0, so a refusal of 11 drives can only
// come from the bound of 10 named in the message and not from the firmware's limit.
const std::string kTooManyAllowed =
    Topology(R"({"handle": 20, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 4194304})", "", "",
             R"({"iocPage6": {"maxDrivesRaid0": 16}})");

// Refused(...) marks refusals made after a page read went well; the others are rejected from the
// command line alone, without that IocStatus line. Each case expects exit status 1 and an
// unchanged state.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CreateRefusal,
    ::testing::Values(
        RefusalCase{"SasWithSata", {"raid1", "max", "2:3", "2:7", "noprompt"},
                    Refused("QUILLARC: Drives specified cannot be used as RAID member as they are a mix of SAS and SATA "
                            "type drives\n")},
        RefusalCase{"SsdWithHdd", {"raid1", "max", "2:7", "2:10", "noprompt"},
                    Refused("QUILLARC: Drives specified cannot be used as RAID member as they are a mix of SSD and "
                            "Non-SSD type drives\n")},
        RefusalCase{"FourKWith512", {"raid1", "max", "2:3", "2:11", "noprompt"},
                    Refused("QUILLARC: Drives specified cannot be used as RAID members as they are a mix of different "
                            "sector sizes\n")},
        RefusalCase{"SameDriveTwice", {"raid1", "max", "2:3", "2:3", "noprompt"},
                    Refused("QUILLARC: Cannot use a drive with the same or alternate path in volume creation. Drive "
                            "specified at Encl:Slot <2:3> is either same or alternate path to another drive specified "
                            "as part of volume creation.\n")},
        RefusalCase{"TooManyForRaid1", {"raid1", "max", "2:3", "2:4", "2:5", "noprompt"},
                    "QUILLARC: Incorrect number of Devices specified!\n" + kUsageFailed},
        RefusalCase{"TooFewForRaid1E", {"raid1e", "max", "2:3", "2:4", "noprompt"},
                    "QUILLARC: Incorrect number of Devices specified!\n" + kUsageFailed},
        RefusalCase{"OddRaid10", {"raid10", "max", "2:3", "2:4", "2:5", "2:6", "2:7", "noprompt"},
                    "QUILLARC: Number of Devices should be in multiples of 2 for RAID10!\n" + Failed("CREATE")},
        RefusalCase{"MoreThanTheRecordHolds",
                    {"raid0", "max", "1:0", "1:1", "1:2", "1:3", "1:4", "1:5", "1:6", "1:7", "1:8", "1:9", "1:10",
                     "noprompt"},
                    "QUILLARC: A volume can be created from at most 10 drives; 11 were specified!\n" + Failed("CREATE"),
                    kTooManyAllowed},
        RefusalCase{"MemberOfAVolume", {"raid1", "max", "2:3", "2:0", "noprompt"},
                    "QUILLARC: Drive specified by 2:0 is not available to create a RAID volume.\n" + Failed("CREATE")},
        RefusalCase{"HotSpare", {"raid1", "max", "2:2", "2:3", "noprompt"},
                    "QUILLARC: Drive specified by 2:2 is not available to create a RAID volume.\n" + Failed("CREATE")},
        RefusalCase{"ZonedDrive", {"raid1", "max", "2:3", "2:13", "noprompt"},
                    "QUILLARC: Invalid drive type 2:13 specified to create a RAID volume. \n" + Failed("CREATE")},
        RefusalCase{"NameOfSixteenCharacters", {"raid1", "max", "2:3", "2:5", "Sixteen_chars_16", "noprompt"},
                    "\nQUILLARC: Volume name specified is too long. Max 15 characters. !\n" + Failed("CREATE")},
        // A global option after the index names no volume: refused before
        // anything is sent, in whatever case it is written.
        RefusalCase{"DryRunAfterTheIndex", {"raid1", "max", "2:4", "2:5", "--dry-run", "noprompt"},
                    "QUILLARC: The option --dry-run must be given before the controller index.\n"},
        RefusalCase{"ShortJsonOptionAsTheName", {"raid1", "max", "2:4", "2:5", "-J", "noprompt"},
                    "QUILLARC: The option -J must be given before the controller index.\n"},
        RefusalCase{"UnknownVolumeType", {"raid5", "max", "2:3", "2:5", "noprompt"},
                    "QUILLARC: Invalid RAID volume type specified  \"raid5\"!\n" + kUsageFailed},
        RefusalCase{"SizeMaximum", {"raid1", "maximum", "2:3", "2:5", "noprompt"},
                    "QUILLARC: Invalid size specification. It must be either \n"
                    "    'MAX' or a valid size in mega bytes.\n" + kUsageFailed},
        RefusalCase{"Size12abc", {"raid1", "12abc", "2:3", "2:5", "noprompt"},
                    "QUILLARC: Invalid size specification \"12abc\"!\n" + kUsageFailed},
        RefusalCase{"SizeZero", {"raid1", "0", "2:3", "2:5", "noprompt"},
                    "QUILLARC: Invalid size specification \"0\"!\n" + kUsageFailed},
        // Two drives of 1144129 MiB less 512 MiB each are 2399413649408
        // bytes; rounded down to whole 10^9 bytes, 2287864 MiB.
        RefusalCase{"LargerThanTheDrivesHold", {"raid0", "3000000", "2:3", "2:5", "noprompt"},
                    Refused("QUILLARC: One or more drives do not have the capacity to hold the size of volume requested. "
                            "The maximum volume size that can be created is 2287864 MB.\n")},
        RefusalCase{"VolumeLimit", {"raid1", "max", "2:4", "2:6", "noprompt"},
                    Refused("QUILLARC: Maximum number of Volumes (2) reached.\n"), "",
                    {"0", "create", "raid1", "max", "2:3", "2:5", "noprompt"}},
        // raid10 reaches the library as a RAID1E volume with the RAID10
        // marker, which this firmware does not offer.
        RefusalCase{"Raid10NotOffered", {"raid10", "max", "1:0", "1:1", "1:2", "1:3", "noprompt"},
                    Refused("QUILLARC: RAID10 Volume type is not supported by current controller firmware.\n"),
                    Topology(kFourDrives, "", "", R"({"raid10Supported": 0})")},
        RefusalCase{"PiNotOffered", {"raid1", "max", "1:0", "1:1", "EnablePI", "noprompt"},
                    Refused("QUILLARC: Creation of PI enabled volume is not supported by current controller "
                            "firmware.\n"),
                    Topology(kFourDrives, "", "", R"({"manufacturing10Flags": "0x4"})")},
        RefusalCase{"TooFewArguments", {"raid1", "max"},
                    "QUILLARC: Incorrect number of command line parameters for 'CREATE' command!\n" + kUsageFailed}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Opening the controller reads IOC page 6 (its header and its data), and
// the command keeps that answer: CREATE takes its limits from it, so a read
// that would fail later in the same command is never asked, and a mirror
// of a single drive is refused by the firmware's limits at once.
TEST(CreateLimits, PageReadAtOpeningServesTheWholeCommand) {
    // The fault passes the first two page-6 requests, the header and data read at opening, and
    // fails the two after them, so any second read of page 6 in the same command would fail with
    // IocStatus 0x0022.
    const std::string topology = WithFaults(
        Topology(R"({"handle": 20, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 4194304},
                    {"handle": 21, "enclosure": 1, "slot": 1, "phy": 1, "blocks": 4194304})"),
        R"({"function": 4, "pageType": 1, "pageNumber": 6, "iocStatus": "0x0022", "skip": 2, "count": 2})");
    EmulatedMachine machine(topology);
    // Only one drive is named for RAID1, which needs exactly two.
    const ProgramResult r = machine.Run({"0", "create", "raid1", "max", "1:0", "noprompt"});
    // The expected output is the usage refusal and no IocStatus line, so the drive count was
    // judged from the page read at opening.
    EXPECT_EQ(r.out, kBanner + "QUILLARC: Incorrect number of Devices specified!\n" + kUsageFailed);
    EXPECT_EQ(r.exitStatus, 1);
}

// The two confirmations, and the size warning for a size other than MAX.
struct PromptCase {
    // The test suffix for the name generator.
    const char* name;
    // The size word: "max" asks two questions, a number in MB adds the size warning.
    std::string size;
    // Fed to the program's standard input, one answer per line; an empty string means the input
    // ends at once.
    std::string answers;
    std::string out;
    int exitStatus;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class CreatePrompts : public ::testing::TestWithParam<PromptCase> {};

TEST_P(CreatePrompts, AnswersDecide) {
    const PromptCase& c = GetParam();
    EmulatedMachine machine;
    // No noprompt is given, so the answers decide the outcome.
    const ProgramResult r = machine.Run({"0", "create", "raid1", c.size, "2:3", "2:5"}, c.answers);
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    // By the expectations here, StateText is empty after a failed run and not empty after a
    // created volume.
    EXPECT_EQ(StateText(machine).empty(), c.exitStatus != 0);
}

// The two questions as asked in full: the intro, the question to proceed and the last-chance
// question.
const std::string kAsked = kIntro + kProceed + kLastChance;

// The first answer must be YES in any letter case, and Y or end of input counts as no; the
// last-chance answer must be NO, and an empty line or YES refuses. For a size in MB a third YES is
// needed, and end of input before it refuses.
INSTANTIATE_TEST_SUITE_P(
    Answers, CreatePrompts,
    ::testing::Values(PromptCase{"YesThenNo", "max", "YES\nNO\n", kAsked + kCreated, 0},
                      PromptCase{"AnyCase", "max", "yEs\nno\n", kAsked + kCreated, 0},
                      PromptCase{"No", "max", "NO\n", kIntro + kProceed + kMustAnswerYes + Failed("CREATE"), 1},
                      PromptCase{"OnlyY", "max", "Y\nNO\n", kIntro + kProceed + kMustAnswerYes + Failed("CREATE"), 1},
                      PromptCase{"EndOfInput", "max", "", kIntro + kProceed + kMustAnswerYes + Failed("CREATE"), 1},
                      PromptCase{"EmptyLastChance", "max", "YES\n\n", kAsked + kMustAnswerNo + Failed("CREATE"), 1},
                      PromptCase{"YesToTheLastChance", "max", "YES\nYES\n", kAsked + kMustAnswerNo + Failed("CREATE"), 1},
                      PromptCase{"SizeConfirmed", "1024", "YES\nNO\nyes\n", kAsked + kSizeWarning + kCreated, 0},
                      PromptCase{"SizeRefused", "1024", "YES\nNO\nNO\n",
                                 kAsked + kSizeWarning + kMustAnswerYes + Failed("CREATE"), 1},
                      PromptCase{"SizeUnanswered", "1024", "YES\nNO\n",
                                 kAsked + kSizeWarning + kMustAnswerYes + Failed("CREATE"), 1}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// noprompt, written in mixed case, skips all three questions including the size warning; the
// answers given would each have refused the command.
TEST(CreatePrompts, NopromptAsksNothingEvenForASize) {
    EmulatedMachine machine;
    const ProgramResult r = machine.Run({"0", "create", "raid1", "1024", "2:3", "2:5", "NoPrompt"}, "NO\nYES\nNO\n");
    EXPECT_EQ(r.out, kBanner + kCreated);
    EXPECT_EQ(r.exitStatus, 0);
}

}  // namespace
}  // namespace raidconfig

namespace raidconfig {
namespace {

// The firmware creates the volume (ID 285 on this adapter) but its page
// cannot be read back: the volume exists, and saying "creation failed"
// would invite a second CREATE on drives that now belong to it.
TEST(CreateReadBackFails, SaysTheVolumeWasCreated) {
    // Two drives and no volumes, so the new volume gets ID 285.
    const std::string drives =
        R"({"handle": 20, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 4194304},
           {"handle": 21, "enclosure": 1, "slot": 1, "phy": 1, "blocks": 4194304})";
    // The fault fails one page-8 read at the given page address with IocStatus 0x0004, the read
    // made after the volume was created; its status appears in the output as IocStatus = 4.
    EmulatedMachine machine(WithFaults(
        Topology(drives), R"({"function": 4, "pageType": 8, "pageAddress": "0x1000011D", "iocStatus": "0x0004"})"));
    const ProgramResult r = machine.Run({"0", "create", "raid1", "max", "1:0", "1:1", "noprompt"});
    EXPECT_EQ(r.out, kBanner + kPleaseWait + "QUILLARC: IocStatus = 4 IocLogInfo = 0\n" +
                         "QUILLARC: Volume created, but its details could not be read from the controller.\n" +
                         Failed("CREATE"));
    // The command still exits with 1, but the state holds a volume with handle 285, so the
    // firmware did create it.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(StateText(machine).find(R"("handle": 285)"), std::string::npos);
}

}  // namespace
}  // namespace raidconfig
