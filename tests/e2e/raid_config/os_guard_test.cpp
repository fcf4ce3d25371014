// The destructive commands against volumes and drives the host operating
// system uses, through the real binary on the example machine with a view of
// its disks (docs/examples/os_view.json): volume 286 is /dev/sda with its
// root file system on sda2, drive 2:5 is /dev/sdb with swap on sdb1, drive
// 2:6 is /dev/sdc and unused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/raid_config/raid_config_support.h"

namespace raidconfig {
namespace {

using nlohmann::json;

// The reason the guard gives for the example view as shipped. It is used bare, inside a refusal,
// after "WARNING: " and in JSON messages, so its wording must match the program in every one of
// those places.
const std::string kVolumeRootInUse = "Volume 286 (/dev/sda) is in use: /dev/sda2 is mounted on /";
// What a deletion that goes ahead prints before its Done line, both for the forced run and for the
// programs with no host.
const std::string kDeleted = kPleaseWait + "QUILLARC: Volume deleted successfully.\n";

// Parsed fresh on each call so every case can edit its own copy before handing it to the emulator.
json OsViewExample() { return json::parse(testsupport::ReadFile(QUILLARC_OS_VIEW_EXAMPLE)); }

// Returns a reference, so callers edit the topology in place; operator[] on a non-const json
// creates missing keys instead of throwing.
json& Adapter(json& topology) { return topology["adapters"][0]; }

// Linear search by handle. It throws rather than return nothing, so a case naming a device the
// example lacks fails loudly instead of editing a new null entry.
json& DeviceWithHandle(json& topology, int handle) {
    for (json& device : Adapter(topology)["devices"]) {
        if (device["handle"] == handle) return device;
    }
    throw std::runtime_error("no device " + std::to_string(handle));
}

// The one volume that every volume case edits; same search and failure as DeviceWithHandle.
json& Volume286(json& topology) {
    for (json& volume : Adapter(topology)["volumes"]) {
        if (volume["handle"] == 286) return volume;
    }
    throw std::runtime_error("no volume 286");
}

// The exact output of a refused run. For example, reason "X" and DELETEVOLUME give the banner,
// then "QUILLARC: X. Nothing was changed.", then "QUILLARC: Error executing command
// DELETEVOLUME.".
std::string Refused(const std::string& reason, const std::string& command) {
    return kBanner + "QUILLARC: " + reason + ". Nothing was changed.\n" + Failed(command);
}

// Only the Linux build checks its host. Guard tests skip elsewhere, and the test for the direct
// programs skips on Linux.
bool LinuxProgram() { return testsupport::ProgramUnderTest() == "linux"; }

// What uses the disk a command is about to destroy, and the one line that
// refuses it; an empty reason is a disk nothing uses, where the command
// goes on as it always did.
struct GuardCase {
    const char* name;
    // Edits the parsed example before the machine is built; AsIs keeps the view as shipped.
    std::function<void(json&)> use;
    std::vector<std::string> args;
    // Reason without the "QUILLARC: " prefix or the trailing sentence; Refused adds both.
    std::string reason;
};

void AsIs(json&) {}

TEST(OsGuard, RefusesWhatTheHostUsesAndNothingElse) {
    if (!LinuxProgram()) GTEST_SKIP() << "only the Linux program has a host operating system";
    const GuardCase cases[] = {
        {"whole disk mounted",
         [](json& t) {
             // Replaces the volume's OS view so that the whole disk, not a partition, is mounted.
             // The mount path with a space must come out unchanged in the reason.
             Volume286(t)["os"] = {{"block", "sda"}, {"dev", "8:0"}, {"mount", "/srv/old data"}, {"fstype", "xfs"}};
         },
         {"0", "deletevolume", "286", "noprompt"},
         "Volume 286 (/dev/sda) is in use: /dev/sda is mounted on /srv/old data"},
        {"partition mounted", AsIs, {"0", "delete", "noprompt"}, kVolumeRootInUse},
        {"partition is swap",
         AsIs,
         {"0", "hotspare", "2:5"},
         "Drive 2:5 (/dev/sdb) is in use: /dev/sdb1 is active swap"},
        {"held by a logical volume",
         [](json& t) { DeviceWithHandle(t, 17)["os"]["holders"] = {"dm-0"}; },
         {"0", "create", "raid1", "max", "2:3", "2:6", "noprompt"},
         "Drive 2:6 (/dev/sdc) is in use: /dev/sdc is held by dm-0"},
        {"open by another program, stripe member taken offline",
         [](json& t) {
             // Turning the mirror into a stripe means taking a member offline would break the
             // volume, so the guard's busy check applies. The mirror case below shows that the
             // same command passes when the partner stays online.
             json& volume = Volume286(t);
             volume["type"] = "RAID0";
             volume.erase("hotSparePool");
             volume["members"] = {{{"physDisk", 0}, {"map", 0}}, {{"physDisk", 1}, {"map", 1}}};
             volume["os"] = {{"block", "sda"}, {"dev", "8:0"}, {"busy", true}};
         },
         {"0", "setoffline", "2:0"},
         "Volume 286 (/dev/sda) is in use: /dev/sda is open by another program"},
        {"volume nothing uses",
         [](json& t) {
             // An os entry with no mount, swap, holders or busy flag: the guard finds the disk and
             // lets the delete through.
             Volume286(t)["os"] = {{"block", "sda"}, {"dev", "8:0"}};
         },
         {"0", "deletevolume", "286", "noprompt"},
         ""},
        {"mirror member whose partner stays online", AsIs, {"0", "setoffline", "2:0"}, ""},
        {"drives nothing uses beside one that is swap",
         AsIs,
         {"0", "create", "raid1", "max", "2:6", "2:3", "noprompt"},
         ""},
    };
    for (const GuardCase& c : cases) {
        // A fresh copy and a fresh machine for each case, so one case's edits and state changes
        // never reach the next.
        json topology = OsViewExample();
        c.use(topology);
        EmulatedMachine machine(topology.dump());
        const ProgramResult r = machine.Run(c.args);
        // An allowed case must print no "in use" text, succeed, and leave a non-empty state file,
        // showing the controller really changed.
        if (c.reason.empty()) {
            EXPECT_EQ(r.out.find("in use"), std::string::npos) << c.name << "\n" << r.out;
            EXPECT_EQ(r.exitStatus, 0) << c.name << "\n" << r.out;
            EXPECT_NE(StateText(machine), "") << c.name;
            continue;
        }
        // The failure line names the command in upper case, so args[1] is upper-cased:
        // "setoffline" becomes SETOFFLINE. The unsigned char cast keeps toupper defined for any
        // byte.
        std::string word = c.args[1];
        for (char& ch : word) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(r.out, Refused(c.reason, word)) << c.name;
        EXPECT_EQ(r.exitStatus, 1) << c.name;
        EXPECT_EQ(StateText(machine), "") << c.name << ": the controller was changed";
    }
}

// noprompt answers the questions; it does not override the check, and the
// volume is there afterwards.
TEST(OsGuard, NopromptStillRefusesAMountedVolume) {
    if (!LinuxProgram()) GTEST_SKIP() << "only the Linux program has a host operating system";
    EmulatedMachine machine(OsViewExample().dump());
    const ProgramResult r = machine.Run({"0", "deletevolume", "286", "noprompt"});
    EXPECT_EQ(r.out, kBanner +
                         "QUILLARC: Volume 286 (/dev/sda) is in use: /dev/sda2 is mounted on /. Nothing was "
                         "changed.\n" +
                         Failed("DELETEVOLUME"));
    EXPECT_EQ(r.exitStatus, 1);
    // Both display and status must still list the volume after the refusal.
    EXPECT_NE(VolumeBlock(machine.Run({"0", "display"}).out, 286), "");
    EXPECT_NE(machine.Run({"0", "status"}).out.find("Volume ID                               : 286"),
              std::string::npos);
}

// --force turns the refusal into a warning and leaves the decision to the
// usual questions.
TEST(OsGuard, ForceGoesOnToTheQuestions) {
    if (!LinuxProgram()) GTEST_SKIP() << "only the Linux program has a host operating system";
    // Forced runs print this in place of the refusal, then carry on.
    const std::string warning = "WARNING: " + kVolumeRootInUse + "; going on as --force asks.\n";
    struct {
        const char* answers;
        std::string ending;
        int exitStatus;
        bool deleted;
    } const cases[] = {
        {"YES\nNO\n", kDeleted + Done("DELETEVOLUME"), 0, true},
        {"NO\n", kMustAnswerYes + Failed("DELETEVOLUME"), 1, false},
    };
    // Each answer set gets its own machine, since the first one deletes the volume.
    for (const auto& c : cases) {
        EmulatedMachine machine(OsViewExample().dump());
        const ProgramResult r = machine.Run({"--force", "0", "deletevolume", "286"}, c.answers);
        // rfind at position 0 is a starts-with test: the warning must come right after the banner,
        // before any question.
        EXPECT_EQ(r.out.rfind(kBanner + warning, 0), 0u) << r.out;
        EXPECT_NE(r.out.find(kProceed), std::string::npos) << r.out;
        // Checked first so that the subtraction below cannot wrap when the output is shorter than
        // expected.
        ASSERT_GE(r.out.size(), c.ending.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - c.ending.size()), c.ending) << r.out;
        EXPECT_EQ(r.exitStatus, c.exitStatus) << c.answers;
        EXPECT_EQ(VolumeBlock(machine.Run({"0", "display"}).out, 286).empty(), c.deleted) << c.answers;
    }
}

// No skip: every program must refuse --force placed after the index, and change nothing.
TEST(OsGuard, ForceAfterTheControllerIndexIsRefusedAsMisplaced) {
    EmulatedMachine machine(OsViewExample().dump());
    const ProgramResult r = machine.Run({"0", "deletevolume", "286", "--force"});
    EXPECT_EQ(r.out, kBanner + "QUILLARC: The option --force must be given before the controller index.\n");
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(StateText(machine), "");
}

// A dry run looks before it reports, so it finds what a real run would be
// refused for, and fails the same way.
TEST(OsGuard, DryRunReportsTheFinding) {
    if (!LinuxProgram()) GTEST_SKIP() << "only the Linux program has a host operating system";
    EmulatedMachine machine(OsViewExample().dump());
    const ProgramResult r = machine.Run({"--dry-run", "0", "deletevolume", "286"});
    EXPECT_EQ(r.out, Refused(kVolumeRootInUse, "DELETEVOLUME"));
    EXPECT_EQ(r.exitStatus, 1);

    // With --force the dry run warns, says what it would do and succeeds; the state check below
    // covers both runs.
    const ProgramResult forced = machine.Run({"--dry-run", "--force", "0", "deletevolume", "286"});
    EXPECT_EQ(forced.out,
              kBanner + "WARNING: " + kVolumeRootInUse + "; going on as --force asks.\n" +
                  "QUILLARC: Dry run: volume 286 would be deleted, and the hot spare(s) kept for the volumes left; "
                  "nothing was changed.\n" +
                  Done("DELETEVOLUME"));
    EXPECT_EQ(forced.exitStatus, 0);
    EXPECT_EQ(StateText(machine), "");
}

TEST(OsGuard, JsonRunCarriesTheRefusalAsAnError) {
    if (!LinuxProgram()) GTEST_SKIP() << "only the Linux program has a host operating system";
    // One machine serves both runs, since neither may change it, as the final check confirms.
    EmulatedMachine machine(OsViewExample().dump());
    struct {
        std::vector<std::string> args;
        const char* severity;
        std::string text;
        int exitStatus;
    } const cases[] = {
        {{"--json", "0", "deletevolume", "286", "noprompt"},
         "error",
         "QUILLARC: " + kVolumeRootInUse + ". Nothing was changed.",
         1},
        {{"--json", "--force", "--dry-run", "0", "deletevolume", "286", "noprompt"},
         "warning",
         "WARNING: " + kVolumeRootInUse + "; going on as --force asks.",
         0},
    };
    for (const auto& c : cases) {
        const ProgramResult r = machine.Run(c.args);
        // The output must parse as one JSON document. The message is found by whole-object
        // equality, so any extra key on it would fail the match.
        const json doc = json::parse(r.out);
        const json expected = {{"severity", c.severity}, {"text", c.text}};
        EXPECT_NE(std::find(doc["messages"].begin(), doc["messages"].end(), expected), doc["messages"].end()) << r.out;
        EXPECT_EQ(r.exitStatus, c.exitStatus) << r.out;
    }
    EXPECT_EQ(StateText(machine), "");
}

// The UEFI and DOS programs run with no operating system beneath them:
// whatever the emulator describes, they have nothing to check.
TEST(OsGuard, DirectProgramsHaveNoHostToAsk) {
    // The inverse skip: here the Linux program is the one left out.
    if (LinuxProgram()) GTEST_SKIP() << "the Linux program asks its host";
    EmulatedMachine machine(OsViewExample().dump());
    const ProgramResult r = machine.Run({"0", "deletevolume", "286", "noprompt"});
    EXPECT_EQ(r.out, kBanner + kDeleted + Done("DELETEVOLUME"));
    EXPECT_EQ(r.exitStatus, 0);
}

}  // namespace
}  // namespace raidconfig
