// BOOTIR, BOOTENCL, ALTBOOTIR and ALTBOOTENCL through the real binary: what
// they print, and BIOS page 2 as the emulated controller keeps it afterwards.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/emu_run.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::EmulatedMachine;
using testsupport::ReadFile;

// This is a local copy of the banner that starts every run's output.
const std::string kBanner = testsupport::kBanner;

// BIOS page 2: 112 bytes; a slot is a form byte and a 24-byte device area.
constexpr size_t kPageSize = 112;
// These are byte offsets within the page: the slot's form byte and the start of its 24-byte device
// area.
struct Slot {
    size_t form;
    size_t area;
};
// Primary uses form 28 and area 32–55; alternate uses form 56 and area 60–83. Bytes 29–31 and
// 57–59 belong to neither slot.
constexpr Slot kPrimary{28, 32};
constexpr Slot kAlternate{56, 60};
// These are form values: a form of 0 leaves the slot empty.
constexpr uint8_t kFormWwid = 5;
constexpr uint8_t kFormEnclosureSlot = 6;

constexpr uint64_t kEnclosure2Id = 0x5000C0FFEE000002;
constexpr uint64_t kVolume300Wwid = 0x600A0C1000000300;

// Writes are little-endian: byte i gets bits 8i to 8i+7. Example: Put(page, 48, 0x0105, 2) stores
// 0x05 at 48 and 0x01 at 49.
void Put(Bytes& page, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) page[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The whole 24-byte area is zeroed first so an old ID or bay cannot survive. The ID fills
// area+0..7 and, for the enclosure-slot form only, the bay fills area+16..17; bytes area+8..15 and
// area+18..23 stay zero.
void SetSlot(Bytes& page, Slot slot, uint8_t form, uint64_t id, uint16_t bay) {
    page[slot.form] = form;
    for (size_t i = 0; i < 24; ++i) page[slot.area + i] = 0;
    if (form == 0) return;
    Put(page, slot.area, id, 8);
    if (form == kFormEnclosureSlot) Put(page, slot.area + 16, bay, 2);
}

// The page as the machine starts: drive 2:5 is the primary boot device,
// volume 300 the alternate, and every byte no command owns holds a value of
// its own, so a command that does not carry them back shows.
Bytes InitialPage() {
    // These header bytes are shared with the blank page in Topology. page[1] is 112 / 4 = 28.
    Bytes page(kPageSize, 0);
    page[0] = 4;
    page[1] = kPageSize / 4;
    page[2] = 2;
    page[3] = 2;
    // Filler is 0x80 + i, so byte 4 holds 0x84 and byte 111 holds 0xEF. All filler values are
    // distinct and fit in a byte.
    for (size_t i = 4; i < kPageSize; ++i) page[i] = static_cast<uint8_t>(0x80 + i);
    // The slots are written after the filler and overwrite it.
    SetSlot(page, kPrimary, kFormEnclosureSlot, kEnclosure2Id, 5);
    SetSlot(page, kAlternate, kFormWwid, kVolume300Wwid, 0);
    return page;
}

std::string Hex(const Bytes& bytes) {
    std::string text;
    // Each byte becomes two lowercase digits, high nibble first; 0xAB gives "ab".
    for (uint8_t b : bytes) text += std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15];
    return text;
}

Bytes FromHex(const std::string& text) {
    Bytes bytes;
    // Text is read in two-character pairs, and an odd trailing character is dropped. std::stoi
    // throws on a pair that is not hex.
    for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Each disk sits in enclosure 2 at the given slot, behind expander handle 9 on phy slot + 4, so
// slot 5 is on phy 9.
std::string Disk(int handle, int slot) {
    return "{\"handle\": " + std::to_string(handle) + ", \"enclosure\": 2, \"slot\": " + std::to_string(slot) +
           ", \"parent\": 9, \"phy\": " + std::to_string(slot + 4) + ", \"blocks\": 2097152}";
}

// Volume 300 (optimal) on 2:0 and 2:1, volume 301 (failed) on 2:2 and 2:3,
// free drives on 2:4 and 2:5. The fault rules never fire; they count the
// NVRAM writes and reads of BIOS page 2.
std::string Topology(const std::string& extraFaults = "") {
    // The default image has the header only, with both slots zeroed.
    Bytes blank(kPageSize, 0);
    blank[0] = 4;
    blank[1] = kPageSize / 4;
    blank[2] = 2;
    blank[3] = 2;
    const std::string page = Hex(InitialPage());
    // The current and NVRAM images both start as the initial page. The two counting rules come
    // first so ReadState finds them at indices 0 and 1; extraFaults goes after them and must begin
    // with a comma. A skip of 1000000 keeps the counting rules from ever acting.
    return R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
        "pci": {"deviceId": "0x0C20", "bus": 3},
        "expanders": [{"handle": 9, "enclosure": 2, "phys": 28, "uplinkPhy": 0, "uplinkWidth": 4}],
        "enclosures": [{"handle": 1, "slots": 8, "firstSlot": 0, "logicalId": "0x5000C0FFEE000001"},
                       {"handle": 2, "slots": 24, "firstSlot": 0, "logicalId": "0x5000C0FFEE000002"}],
        "devices": [)" + Disk(11, 0) + "," + Disk(12, 1) + "," + Disk(13, 2) + "," + Disk(14, 3) + "," + Disk(15, 4) +
           "," + Disk(16, 5) + R"(],
        "physDisks": [{"number": 0, "handle": 11, "state": "OPTIMAL"}, {"number": 1, "handle": 12, "state": "OPTIMAL"},
                      {"number": 2, "handle": 13, "state": "OFFLINE"}, {"number": 3, "handle": 14, "state": "OFFLINE"}],
        "volumes": [{"handle": 300, "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x21",
                     "wwid": "0x600A0C1000000300", "members": [{"physDisk": 0, "map": 1}, {"physDisk": 1, "map": 2}]},
                    {"handle": 301, "type": "RAID1", "state": "FAILED", "statusFlags": "0x01",
                     "wwid": "0x600A0C1000000301", "members": [{"physDisk": 2, "map": 1}, {"physDisk": 3, "map": 2}]}],
        "pageImages": [{"type": 2, "number": 2, "current": ")" + page + R"(", "default": ")" + Hex(blank) +
           R"(", "nvram": ")" + page + R"("}],
        "faults": [{"function": 4, "action": 4, "pageType": 2, "skip": 1000000},
                   {"function": 4, "action": 6, "pageType": 2, "skip": 1000000})" + extraFaults + "]}]}";
}

// -1 marks a counter that ReadState never filled.
struct Seen {
    Bytes current;
    Bytes nvram;
    int nvramWrites = -1;
    int nvramReads = -1;
};

// A run that changed nothing (a rule that matches is a change) leaves no
// state file: the page is then as the machine started.
Seen ReadState(const EmulatedMachine& machine) {
    Seen seen;
    const std::string state = machine.dir().File("state.json");
    // With no state file, both copies are the initial page and both counts are 0.
    if (ReadFile(state).empty()) return Seen{InitialPage(), InitialPage(), 0, 0};
    const auto doc = nlohmann::json::parse(ReadFile(state));
    const auto& adapter = doc["model"]["adapters"][0];
    // Only page type 2, number 2 is kept. If it is missing, the byte vectors stay empty and
    // ExpectPage's size check fails.
    for (const auto& p : adapter["pageImages"]) {
        if (p["type"] == 2 && p["number"] == 2) {
            seen.current = FromHex(p["current"]);
            seen.nvram = FromHex(p["nvram"]);
        }
    }
    // faults[0] counts NVRAM writes of the page and faults[1] counts reads, through each rule's
    // "seen" counter.
    seen.nvramWrites = adapter["faults"][0]["seen"];
    seen.nvramReads = adapter["faults"][1]["seen"];
    return seen;
}

// Field by field, so a difference names what moved.
void ExpectPage(const Bytes& actual, const Bytes& expected, const std::string& copy) {
    struct Field {
        const char* name;
        size_t first, end;
    };
    // The ranges cover bytes 0–112 end to end and match the kPrimary and kAlternate offsets.
    const Field fields[] = {{"header and bytes before the primary slot", 0, 28},
                            {"primary form", 28, 29},
                            {"bytes between primary form and device", 29, 32},
                            {"primary device", 32, 56},
                            {"alternate form", 56, 57},
                            {"bytes between alternate form and device", 57, 60},
                            {"alternate device", 60, 84},
                            {"bytes after the alternate device", 84, kPageSize}};
    // Size is asserted first so the slices below stay in range.
    ASSERT_EQ(actual.size(), kPageSize) << copy;
    for (const Field& f : fields) {
        EXPECT_EQ(Bytes(actual.begin() + f.first, actual.begin() + f.end),
                  Bytes(expected.begin() + f.first, expected.begin() + f.end))
            << copy << ": " << f.name;
    }
}

struct SlotChange {
    Slot slot;
    uint8_t form;
    uint64_t id;
    uint16_t bay;
};

struct BootCase {
    const char* name;
    std::vector<std::string> args;  // after "0"
    std::string out;                // after the banner
    int exitStatus;
    std::vector<SlotChange> changes;  // applied to the initial page
    int nvramWrites;
    int nvramReads;
};

class BootDevice : public ::testing::TestWithParam<BootCase> {};

TEST_P(BootDevice, LeavesBiosPage2AsExpected) {
    const BootCase& c = GetParam();
    EmulatedMachine machine(Topology());
    std::vector<std::string> args{"0"};
    // "0" selects controller 0 ahead of the command words.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = machine.Run(args);
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.exitStatus, c.exitStatus);

    Bytes expected = InitialPage();
    // Changes apply in order, so a later change to the same slot wins.
    for (const SlotChange& change : c.changes) SetSlot(expected, change.slot, change.form, change.id, change.bay);
    const Seen seen = ReadState(machine);
    // Both the NVRAM copy and the current copy must show the change.
    ExpectPage(seen.nvram, expected, "NVRAM");
    ExpectPage(seen.current, expected, "current");
    EXPECT_EQ(seen.nvramWrites, c.nvramWrites);
    EXPECT_EQ(seen.nvramReads, c.nvramReads);
}

// Done and Error build the success and failure lines the program prints.
std::string Done(const std::string& word) {
    return "QUILLARC: Command " + word + " Completed Successfully.\nQUILLARC: Utility Completed Successfully.\n";
}
std::string Error(const std::string& word) { return "QUILLARC: Error executing command " + word + ".\n"; }

const std::string kBootEnclUsage =
    "  The format of the BOOTENCL command is\n    quillarc <controller #> BOOTENCL <Enclosure:Bay>\n"
    "      where <controller #> is:\n          A controller number between 0 and 255.\n"
    "      where <Encl:Bay> is:\n          an Enclosure and a Bay pair identifying the disk drive you\n"
    "          wish to make as primary boot device.\n\n";
const std::string kAltBootEnclUsage =
    "  The format of the ALTBOOTENCL command is\n    quillarc <controller #> ALTBOOTENCL <Enclosure:Bay>\n"
    "      where <controller #> is:\n          A controller number between 0 and 255.\n"
    "      where <Encl:Bay> is:\n          an Enclosure and a Bay pair identifying the disk drive you\n"
    "          wish to make as alternate boot device.\n\n";
const std::string kBootIrUsage =
    "  The format of the BOOTIR command is\n    quillarc <controller #> bootir <Volume ID>\n"
    "      where <controller #> is:\n          A controller number between 0 and 255.\n"
    "      where <Volume Id> is:\n          The Volume ID identifying the RAID Volume you \n"
    "          wish to make as primary boot device.\n\n";
const std::string kAltBootIrUsage =
    "  The format of the ALTBOOTIR command is\n    quillarc <controller #> Altbootir <Volume ID>\n"
    "      where <controller #> is:\n          A controller number between 0 and 255.\n"
    "      where <Volume Id> is:\n          The Volume ID identifying the RAID Volume you \n"
    "          wish to make as alternate boot device.\n\n";

// Setting the alternate volume as alternate again changes no byte but still takes one write.
// Rejected commands (a failed volume, a missing volume, "3OO" spelt with letters O, a member bay,
// an empty bay, a malformed pair, or a wrong parameter count) write and read nothing. Moving a
// boot device between slots takes two writes and one read. A single replacement takes one write.
INSTANTIATE_TEST_SUITE_P(
    Cases, BootDevice,
    ::testing::Values(
        // The volume leaves the alternate slot (written, read back) before it becomes primary.
        BootCase{"BootIrOnTheAlternateBootVolume", {"bootir", "300"}, Done("BOOTIR"), 0,
                 {{kAlternate, 0, 0, 0}, {kPrimary, kFormWwid, kVolume300Wwid, 0}}, 2, 1},
        BootCase{"AltBootIrOnTheAlternateBootVolume", {"ALTBOOTIR", testsupport::ForProgram("0x12c", {{"uefi", "300"}})}, Done("ALTBOOTIR"), 0, {}, 1, 0},
        BootCase{"BootIrOfAFailedVolume", {"bootir", "301"},
                 "QUILLARC: Volume specified by \"301\" is in Failed state!\n" + Error("BOOTIR"), 1, {}, 0, 0},
        BootCase{"BootIrOfNoVolume", {"bootir", "302"},
                 "QUILLARC: Volume specified by \"302\" is not available!\n" + Error("BOOTIR"), 1, {}, 0, 0},
        BootCase{"AltBootIrOfNoNumber", {"altbootir", "3OO"},
                 "QUILLARC: Invalid Volume ID specified \"3OO\"!\n" + Error("ALTBOOTIR"), 1, {}, 0, 0},
        BootCase{"BootIrWithoutAVolume", {"bootir"},
                 "QUILLARC: Incorrect number of command line parameters for 'BOOTIR' command!\n" + kBootIrUsage +
                     Error("BOOTIR"),
                 1, {}, 0, 0},
        BootCase{"AltBootIrWithTwoVolumes", {"altbootir", "300", "301"},
                 "QUILLARC: Incorrect number of command line parameters for 'ALTBOOTIR' command!\n" + kAltBootIrUsage +
                     Error("ALTBOOTIR"),
                 1, {}, 0, 0},
        // A free drive replaces the primary drive; the alternate volume stays.
        BootCase{"BootEnclOnADrive", {"bootencl", "2:4"}, Done("BOOTENCL"), 0,
                 {{kPrimary, kFormEnclosureSlot, kEnclosure2Id, 4}}, 1, 0},
        // The primary drive moves to the alternate slot.
        BootCase{"AltBootEnclOnThePrimaryBootSlot", {"altbootencl", "2:5"}, Done("ALTBOOTENCL"), 0,
                 {{kPrimary, 0, 0, 0}, {kAlternate, kFormEnclosureSlot, kEnclosure2Id, 5}}, 2, 1},
        // A volume in the alternate slot is replaced by a drive.
        BootCase{"AltBootEnclReplacesAVolume", {"altbootencl", "2:4"}, Done("ALTBOOTENCL"), 0,
                 {{kAlternate, kFormEnclosureSlot, kEnclosure2Id, 4}}, 1, 0},
        BootCase{"BootEnclWithoutAColon", {"bootencl", "2"},
                 "QUILLARC: Invalid parameter passed for 'BOOTENCL' command!\n" + kBootEnclUsage + Error("BOOTENCL"), 1,
                 {}, 0, 0},
        BootCase{"BootEnclOnAMemberBay", {"bootencl", "2:0"},
                 "QUILLARC: Drive specified by 2:0 is not available. \n" + Error("BOOTENCL"), 1, {}, 0, 0},
        BootCase{"AltBootEnclOnAnEmptyBay", {"altbootencl", "2:9"},
                 "QUILLARC: Drive specified by 2:9 is not available. \n" + Error("ALTBOOTENCL"), 1, {}, 0, 0},
        BootCase{"AltBootEnclOfAnInvalidPair", {"altbootencl", "2:x"},
                 "QUILLARC: Invalid Encl:Bay value specified for disk : \"2:x\"!\n"
                 "QUILLARC: Drive specified by 2:x is not available. \n" +
                     Error("ALTBOOTENCL"),
                 1, {}, 0, 0},
        BootCase{"AltBootEnclWithoutAPair", {"altbootencl"},
                 "QUILLARC: Incorrect number of command line parameters for 'ALTBOOTENCL' command!\n" +
                     kAltBootEnclUsage + Error("ALTBOOTENCL"),
                 1, {}, 0, 0}),
    [](const ::testing::TestParamInfo<BootCase>& info) { return std::string(info.param.name); });

// The enclosure list ends (the firmware answers "no such page" after
// enclosure 1) before the drive's enclosure 2 turns up: there is no
// identifier to write, so nothing is written and the command fails.
TEST(BootDevice, DriveWhoseEnclosureIsNotListed) {
    // The extra rule is appended after the two counting rules and answers the enclosure page
    // request as the comment above describes.
    EmulatedMachine machine(
        Topology(R"(, {"function": 4, "action": 1, "extPageType": 21, "pageAddress": 1, "iocStatus": "0x0022"})"));
    const auto r = machine.Run({"0", "bootencl", "2:4"});
    EXPECT_EQ(r.out, kBanner + "QUILLARC: Enclosure of the drive specified by 2:4 is not available. \n" +
                         Error("BOOTENCL"));
    EXPECT_EQ(r.exitStatus, 1);
    const Seen seen = ReadState(machine);
    ExpectPage(seen.nvram, InitialPage(), "NVRAM");
    // No NVRAM write happened, not even the clearing of a slot.
    EXPECT_EQ(seen.nvramWrites, 0);
}

// A failed write after the other slot was cleared leaves it cleared, as
// the controller then holds it; the command fails.
TEST(BootDevice, FailedSecondWriteLeavesTheOtherSlotCleared) {
    // With skip 1 the first write of page 2 goes through and the second fails with this status.
    EmulatedMachine machine(
        Topology(R"(, {"function": 4, "action": 4, "pageType": 2, "skip": 1, "iocStatus": "0x0023"})"));
    const auto r = machine.Run({"0", "bootir", "300"});
    // Only the error line is printed after the banner, with no message naming the volume.
    EXPECT_EQ(r.out, kBanner + Error("BOOTIR"));
    EXPECT_EQ(r.exitStatus, 1);
    Bytes expected = InitialPage();
    // The primary slot still holds drive 2:5, since its write was the one that failed.
    SetSlot(expected, kAlternate, 0, 0, 0);
    ExpectPage(ReadState(machine).nvram, expected, "NVRAM");
}

// What DISPLAY shows after the commands, on the built-in machine.
TEST(BootDevice, DisplayShowsTheNewBootDevices) {
    // This is the built-in topology. Runs on one machine share controller state, so DISPLAY sees
    // what BOOTENCL set.
    EmulatedMachine machine;
    ASSERT_EQ(machine.Run({"0", "bootencl", "2:4"}).exitStatus, 0);
    std::string out = machine.Run({"0", "display"}).out;
    EXPECT_NE(out.find("  StartSlot                               : 0\n"
                       "  Primary Boot Slot                       : 4\n"
                       "  Alternate Boot Slot                     : 3\n"),
              std::string::npos)
        << out;
    // No device on this machine is shown with a "Boot : Primary" line.
    EXPECT_EQ(out.find("  Boot                                    : Primary\n"), std::string::npos) << out;

    // A fresh machine keeps the first machine's boot changes out of this display. Volume 286 is
    // shown with the name Boot_Mirror.
    EmulatedMachine fresh;
    ASSERT_EQ(fresh.Run({"0", "altbootir", "286"}).exitStatus, 0);
    out = fresh.Run({"0", "display"}).out;
    EXPECT_NE(out.find("  Volume Name                             : Boot_Mirror\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Boot                                    : Alternate\n"), std::string::npos) << out;
    // "Boot Slot" appears nowhere in this display.
    EXPECT_EQ(out.find("Boot Slot"), std::string::npos) << out;
}

}  // namespace
