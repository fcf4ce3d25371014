// DELETE and DELETEVOLUME through the real binary against the emulated
// controller.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/raid_config/raid_config_support.h"

namespace raidconfig {
namespace {

// The success text without a Done line; the tests append Done("DELETE") or Done("DELETEVOLUME") to
// fit the command.
const std::string kDeleted = kPleaseWait + "QUILLARC: Volume deleted successfully.\n";
// The intro of DELETE, shown before the two confirmation questions unless noprompt is given.
const std::string kDeleteIntro =
    "You are about to set defaults on a controller. This command will\n"
    "also delete any existing IR volumes and any HotSpare drives.\n\n";
// The intro of DELETEVOLUME, shown before its questions unless noprompt is given, and before the
// volume ID is read.
const std::string kDeleteVolumeIntro =
    "You are about to delete an existing RAID Volume on a controller. This command\n"
    "will delete the specified RAID volume and associated HotSpare drive(s).\n\n";
// The DELETE usage text, printed when more words are given than DELETE takes.
const std::string kDeleteUsage =
    "  quillarc <controller #> DELETE [noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n\n";
// The DELETEVOLUME usage text, printed for a missing ID or extra words.
const std::string kDeleteVolumeUsage =
    "  quillarc <controller #> DELETEVOLUME  [volumeID][noprompt]\n"
    "    where <controller #> is:\n"
    "      Number between 0 and 255\n"
    "      VolumeId of specific volume to be deleted\n"
    "    where noprompt is an optional argument that eliminates\n"
    "      warnings and prompts\n\n";

// Four drives in enclosure 1, slots 0 to 3; 22 and 23 start with firstBlockZeroed true, 20 and 21
// without it.
const std::string kDrives =
    R"({"handle": 20, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 4194304},
       {"handle": 21, "enclosure": 1, "slot": 1, "phy": 1, "blocks": 4194304},
       {"handle": 22, "enclosure": 1, "slot": 2, "phy": 2, "blocks": 4194304, "firstBlockZeroed": true},
       {"handle": 23, "enclosure": 1, "slot": 3, "phy": 3, "blocks": 4194304, "firstBlockZeroed": true})";
// A RAID0 volume with ID 16 on drives 20 and 21, then a RAID1 volume with ID
// 300 on drives 22 and 23, whose first blocks were cleared long ago: only a
// deletion that asks to clear them again leaves them so.
const std::string kTwoVolumes = Topology(kDrives,
    R"({"number": 0, "handle": 20, "state": "OPTIMAL"}, {"number": 1, "handle": 21, "state": "OPTIMAL"},
       {"number": 2, "handle": 22, "state": "OPTIMAL"}, {"number": 3, "handle": 23, "state": "OPTIMAL"})",
    R"({"handle": 16, "name": "Stripe", "type": "RAID0", "state": "OPTIMAL", "statusFlags": "0x01",
        "members": [{"physDisk": 0, "map": 0}, {"physDisk": 1, "map": 1}]},
       {"handle": 300, "name": "Mirror", "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x21",
        "members": [{"physDisk": 2, "map": 1}, {"physDisk": 3, "map": 2}]})");
// The same four drives with no volume, for a DELETE that has nothing to remove.
const std::string kNoVolumes = Topology(kDrives);

// Device handle -> whether the firmware last cleared its first block.
std::map<int, bool> FirstBlockZeroed(const EmulatedMachine& machine) {
    // Reads the flag of each device of the first adapter in the emulator's state; keyed by handle,
    // the result compares equal regardless of the order of the devices.
    std::map<int, bool> zeroed;
    const auto state = nlohmann::json::parse(StateText(machine));
    for (const auto& d : state["model"]["adapters"][0]["devices"]) zeroed[d["handle"].get<int>()] = d["firstBlockZeroed"];
    return zeroed;
}

// Counts the volumes of the first adapter in the emulator's state.
size_t VolumesLeft(const EmulatedMachine& machine) {
    return nlohmann::json::parse(StateText(machine))["model"]["adapters"][0]["volumes"].size();
}

// After DELETE the stripe's drives 20 and 21 read true and the mirror's 22 and 23 read false: the
// flag follows each drive's last deletion, and deleting the mirror did not ask for a clear.
TEST(Delete, StripedVolumeClearsTheFirstBlockAndTheMirrorKeepsIt) {
    EmulatedMachine machine(kTwoVolumes);
    const ProgramResult r = machine.Run({"0", "delete", "noprompt"});
    EXPECT_EQ(r.out, kBanner + kDeleted + Done("DELETE"));
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(VolumesLeft(machine), 0u);
    const std::map<int, bool> expected{{20, true}, {21, true}, {22, false}, {23, false}};
    EXPECT_EQ(FirstBlockZeroed(machine), expected);
}

// With no volume on the controller DELETE still prints the deleted message and exits 0.
TEST(Delete, NothingToDeleteSucceeds) {
    EmulatedMachine machine(kNoVolumes);
    const ProgramResult r = machine.Run({"0", "DELETE", "NOPROMPT"});
    EXPECT_EQ(r.out, kBanner + kDeleted + Done("DELETE"));
    EXPECT_EQ(r.exitStatus, 0);
}

// Refusals and answers: exact output, and the volumes stay (or go) as said.
struct DeleteCase {
    // The test suffix for the name generator.
    const char* name;
    std::vector<std::string> args;
    // Fed to standard input one answer per line; empty means the input ends at once.
    std::string answers;
    std::string out;
    int exitStatus;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteRuns : public ::testing::TestWithParam<DeleteCase> {};

// Every run starts from the two volumes; on failure the state text must be empty, which these
// tests take as nothing changed. A successful run's state is not checked here.
TEST_P(DeleteRuns, PrintExactlyThisAndChangeOnlyOnSuccess) {
    const DeleteCase& c = GetParam();
    EmulatedMachine machine(kTwoVolumes);
    const ProgramResult r = machine.Run(c.args, c.answers);
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    if (c.exitStatus != 0) {
        EXPECT_EQ(StateText(machine), "");
    }
}

// The full questions of DELETE: intro, proceed question and last-chance question.
const std::string kDeleteAsked = kDeleteIntro + kProceed + kLastChance;
const std::string kDeleteVolumeAsked = kDeleteVolumeIntro + kProceed + kLastChance;
// Printed after a failure once DELETEVOLUME has reached the controller.
const std::string kDeletionFailed = "QUILLARC: Volume deletion failed.\n" + Failed("DELETEVOLUME");

// A stray word is refused before any question, as is an extra word; an ID that is no number is
// refused only after the questions, since they come first. A second ID is read as an extra word
// and gives the usage, not the deletion of the first. The failure message for volume 17 comes
// after the please-wait text, because the look-up needs the controller.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, DeleteRuns,
    ::testing::Values(
        DeleteCase{"DeleteConfirmed", {"0", "delete"}, "yes\nNo\n", kDeleteAsked + kDeleted + Done("DELETE"), 0},
        DeleteCase{"DeleteNotConfirmed", {"0", "delete"}, "NO\n",
                   kDeleteIntro + kProceed + kMustAnswerYes + Failed("DELETE"), 1},
        DeleteCase{"DeleteLastChanceTaken", {"0", "delete"}, "YES\nYES\n",
                   kDeleteAsked + kMustAnswerNo + Failed("DELETE"), 1},
        DeleteCase{"DeleteStrayWordAsksNothing", {"0", "delete", "now"}, "YES\nNO\n",
                   "QUILLARC: Invalid string passed as parameter.\n" + Failed("DELETE"), 1},
        DeleteCase{"DeleteTooManyWords", {"0", "delete", "noprompt", "now"}, "", kDeleteUsage + Failed("DELETE"), 1},
        DeleteCase{"DeleteVolumeConfirmed", {"0", "deletevolume", "300"}, "YES\nNO\n",
                   kDeleteVolumeAsked + kDeleted + Done("DELETEVOLUME"), 0},
        DeleteCase{"DeleteVolumeAsksBeforeReadingTheId", {"0", "deletevolume", "abc"}, "",
                   kDeleteVolumeIntro + kProceed + kMustAnswerYes + Failed("DELETEVOLUME"), 1},
        DeleteCase{"DeleteVolumeIdNotANumber", {"0", "deletevolume", "abc", "noprompt"}, "",
                   "QUILLARC: Invalid Volume ID specified \"abc\"!\n" + Failed("DELETEVOLUME"), 1},
        DeleteCase{"DeleteVolumeUnknownId", {"0", "deletevolume", "17", "noprompt"}, "",
                   kPleaseWait + "QUILLARC: There is no RAID volume on the controller with Volume ID = 17 !\n" +
                       kDeletionFailed,
                   1},
        DeleteCase{"DeleteVolumeWithoutId", {"0", "deletevolume"}, "", kDeleteVolumeUsage + Failed("DELETEVOLUME"), 1},
        DeleteCase{"DeleteVolumeTooManyWords", {"0", "deletevolume", "16", "noprompt", "now"}, "",
                   kDeleteVolumeUsage + Failed("DELETEVOLUME"), 1},
        // noprompt is taken out where it stands; a word it leaves behind is
        // read, never passed over.
        DeleteCase{"DeleteVolumeNopromptBeforeTheId", {"0", "deletevolume", "NoPrompt", "300"}, "",
                   kDeleted + Done("DELETEVOLUME"), 0},
        DeleteCase{"DeleteVolumeSecondIdIsNotPassedOver", {"0", "deletevolume", "300", "301"}, "YES\nNO\n",
                   kDeleteVolumeUsage + Failed("DELETEVOLUME"), 1},
        DeleteCase{"DeleteStrayWordBeforeNoprompt", {"0", "delete", "now", "noprompt"}, "",
                   kDeleteUsage + Failed("DELETE"), 1},
        // A global option after the index is refused before anything runs.
        DeleteCase{"DeleteDryRunAfterTheIndex", {"0", "delete", "--dry-run", "noprompt"}, "",
                   "QUILLARC: The option --dry-run must be given before the controller index.\n", 1}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// Volume 16 is given as 0x10, or as 16 to the uefi program. Deleting the stripe sets its drives 20
// and 21 to true and leaves 22 and 23 true as they were; deleting the mirror sets its drives 22
// and 23 to false, and 20 and 21 stay false, so each deletion asks for a clear only as its
// volume's flags say.
TEST(DeleteVolume, OneVolumeByItsIdWithTheFlagOfItsOwnType) {
    struct {
        std::string id;
        int survivor;
        std::map<int, bool> zeroed;
    } const cases[] = {
        {testsupport::ForProgram("0x10", {{"uefi", "16"}}), 300, {{20, true}, {21, true}, {22, true}, {23, true}}},
        {"300", 16, {{20, false}, {21, false}, {22, false}, {23, false}}},
    };
    for (const auto& c : cases) {
        EmulatedMachine machine(kTwoVolumes);
        const ProgramResult r = machine.Run({"0", "deletevolume", c.id, "noprompt"});
        EXPECT_EQ(r.out, kBanner + kDeleted + Done("DELETEVOLUME")) << c.id;
        EXPECT_EQ(VolumesLeft(machine), 1u) << c.id;
        EXPECT_NE(VolumeBlock(machine.Run({"0", "display"}).out, c.survivor), "") << c.id;
        EXPECT_EQ(FirstBlockZeroed(machine), c.zeroed) << c.id;
    }
}

// The firmware refuses the deletion (RAID action 3): its status is shown and
// every volume stays.
TEST(DeleteRefusedByFirmware, ShowsTheStatusAndKeepsTheVolumes) {
    // The fault fails RAID action 3 with IocStatus 0x0008; the log info shows up in hexadecimal
    // digits without 0x in the status line.
    const std::string refusal = R"({"function": 21, "action": 3, "iocStatus": "0x0008", "iocLogInfo": "0x31000314"})";
    const std::string status = kPleaseWait + "QUILLARC: IocStatus = 8 IocLogInfo = 31000314\n";
    struct {
        std::vector<std::string> args;
        std::string out;
    } const cases[] = {
        {{"0", "delete", "noprompt"},
         status + "QUILLARC: Couldn't remove existing IR volume!\nQUILLARC: Volume deletion failed.\n" + Failed("DELETE")},
        {{"0", "deletevolume", "300", "noprompt"},
         status + "QUILLARC: Couldn't remove existing RAID volume!\n" + kDeletionFailed},
    };
    // DELETE and DELETEVOLUME each get a fresh machine with the same fault; both must keep both
    // volumes.
    for (const auto& c : cases) {
        EmulatedMachine machine(WithFaults(kTwoVolumes, refusal));
        const ProgramResult r = machine.Run(c.args);
        EXPECT_EQ(r.out, kBanner + c.out) << c.args[1];
        EXPECT_EQ(r.exitStatus, 1) << c.args[1];
        EXPECT_EQ(VolumesLeft(machine), 2u) << c.args[1];
    }
}

}  // namespace
}  // namespace raidconfig

namespace raidconfig {
namespace {

// A controller with a hot spare besides the two volumes; it fits the mirror.
const std::string kTwoVolumesAndSpare = Topology(kDrives + std::string(R"(,
       {"handle": 24, "enclosure": 1, "slot": 4, "phy": 4, "blocks": 4194304})"),
    R"({"number": 0, "handle": 20, "state": "OPTIMAL"}, {"number": 1, "handle": 21, "state": "OPTIMAL"},
       {"number": 2, "handle": 22, "state": "OPTIMAL"}, {"number": 3, "handle": 23, "state": "OPTIMAL"},
       {"number": 4, "handle": 24, "state": "HOT_SPARE", "hotSparePool": 1})",
    R"({"handle": 16, "name": "Stripe", "type": "RAID0", "state": "OPTIMAL", "statusFlags": "0x01",
        "members": [{"physDisk": 0, "map": 0}, {"physDisk": 1, "map": 1}]},
       {"handle": 300, "name": "Mirror", "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x21",
        "members": [{"physDisk": 2, "map": 1}, {"physDisk": 3, "map": 2}]})");

// Counts the exact text "state": "HOT_SPARE" in the state text, so it depends on that spacing in
// StateText's output.
size_t HotSparesLeft(const EmulatedMachine& machine) {
    const std::string state = StateText(machine);
    size_t spares = 0;
    for (size_t at = state.find(R"("state": "HOT_SPARE")"); at != std::string::npos;
         at = state.find(R"("state": "HOT_SPARE")", at + 1)) {
        ++spares;
    }
    return spares;
}

// One read that fails on the way is never taken for an answer: not for a
// controller without volumes (discovery), not for a volume that is not there
// (the look-up), and not for a spare that fits no volume (the review after a
// deletion). Nothing is reported deleted that was not, and nothing is
// deleted on a guess.
TEST(DeleteAfterAFailedRead, NothingIsTakenForAbsentOrDone) {
    // The output of DELETEVOLUME when the volume look-up fails: a library status, the IOC status,
    // and the two failure lines.
    const std::string lookUpFailed = kPleaseWait +
                                     "QUILLARC: failure getting RAID Volume Info; QVSLIB Status = 0x00000302 \n"
                                     "QUILLARC: IocStatus = 4 IocLogInfo = 0\n"
                                     "QUILLARC: Couldn't remove existing RAID volume!\n" + kDeletionFailed;
    // The ending for a failure at discovery: the controller is reported as not found.
    const std::string unreadable = "QUILLARC: No Controller Found at index 0.\n";
    struct {
        const char* name;
        const char* fault;
        std::vector<std::string> args;
        // Only the end is compared, since what comes before it varies from case to case.
        std::string outEnd;  // the output ends with this
        int exitStatus;
        // Expected counts after the run: the two volumes stay in every case but the spare review,
        // where volume 16 is deleted, and the one spare always stays.
        size_t volumesLeft;
        size_t sparesLeft;
    } const cases[] = {
        {"IOC Facts at discovery", R"({"function": 3, "count": 1, "iocStatus": "0x0004"})",
         {"0", "delete", "noprompt"}, unreadable, 1, 2, 1},
        {"IO unit page 1 at discovery", R"({"function": 4, "pageType": 0, "pageNumber": 1, "count": 1, "iocStatus": "0x0004"})",
         {"0", "delete", "noprompt"}, unreadable, 1, 2, 1},
        {"IO unit page 1 cut short", R"({"function": 4, "pageType": 0, "pageNumber": 1, "count": 2, "truncateReply": 8})",
         {"0", "deletevolume", "300", "noprompt"}, unreadable, 1, 2, 1},
        {"volume look-up", R"({"function": 21, "action": 1, "skip": 1, "count": 1, "iocStatus": "0x0004"})",
         {"0", "deletevolume", "300", "noprompt"}, lookUpFailed, 1, 2, 1},
        {"spare review", R"({"function": 21, "action": 35, "count": 1, "noReply": true})",
         {"0", "deletevolume", "16", "noprompt"}, kDeleted + Done("DELETEVOLUME"), 0, 1, 1},
    };
    // The spare review case fails RAID action 35 with no reply; the deletion still succeeds and
    // the spare is not removed on that missing answer.
    for (const auto& c : cases) {
        EmulatedMachine machine(WithFaults(kTwoVolumesAndSpare, c.fault));
        const ProgramResult r = machine.Run(c.args, "", {{"QUILLARC_EMU_TIME_SCALE", "0.01"}});
        // Checked first so that a shorter output fails here, instead of the substr below being
        // given an offset that wrapped around.
        ASSERT_GE(r.out.size(), c.outEnd.size()) << c.name << "\n" << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - c.outEnd.size()), c.outEnd) << c.name << "\n" << r.out;
        EXPECT_EQ(r.exitStatus, c.exitStatus) << c.name;
        EXPECT_EQ(VolumesLeft(machine), c.volumesLeft) << c.name;
        EXPECT_EQ(HotSparesLeft(machine), c.sparesLeft) << c.name;
    }
}

}  // namespace
}  // namespace raidconfig
