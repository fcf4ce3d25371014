// MFGPAGE through the DOS program: what it prints, and manufacturing pages 4
// and 10 as the controller keeps them in NVRAM afterwards.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/emu_run.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::EmulatedMachine;
using testsupport::ReadFile;

const std::string kBanner = testsupport::kBanner;
const std::string kUsage =
    "  quillarc <controller #> MFGPAGE <passcode> <page#> <offset> <value>\n    where <controller #> is:\n      Number "
    "between 0 and 255\n    where <passcode> is:\n      Passcode to use this command\n    where <page#> is:\n      "
    "Manufacturing Page 4 or 10 that needs to be modified\n    where <offset> is:\n      Byte offset that needs to be "
    "modified\n    where <value> is:\n      Value that will be written to the specified offset\n\n";
const std::string kDone = "QUILLARC: Command MFGPAGE Completed Successfully.\nQUILLARC: Utility Completed Successfully.\n";
const std::string kError = "QUILLARC: Error executing command MFGPAGE.\n";

// Page lengths in bytes. An offset must be below these, so 0x6B (107) is the last byte of page 4.
constexpr size_t kPage4Size = 108;
constexpr size_t kPage10Size = 104;

std::string Lower(std::string text) {
    // Converts through unsigned char because std::tolower on a negative char value is undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Every byte after the header holds a value of its own, so a byte the
// command should have carried back unchanged shows.
Bytes Page(uint8_t number, size_t size, uint8_t typeByte) {
    // Byte 1 is the length in 4-byte units (108/4 = 27 for page 4). From byte 4 on, byte i holds
    // number*16 + i modulo 256. For example, page 4 byte 0x10 holds 64+16 = 80 = 0x50, the "from"
    // value in the dry-run test.
    Bytes page(size);
    page[0] = 1;
    page[1] = static_cast<uint8_t>(size / 4);
    page[2] = number;
    page[3] = typeByte;
    for (size_t i = 4; i < size; ++i) page[i] = static_cast<uint8_t>(number * 16 + i);
    return page;
}

std::string Hex(const Bytes& bytes) {
    std::string text;
    // Two lower-case hex digits per byte, high nibble first, the form the page images take in the
    // JSON.
    for (uint8_t b : bytes) text += std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15];
    return text;
}

Bytes FromHex(const std::string& text) {
    Bytes bytes;
    // Reads two digits at a time. An odd last digit is dropped.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Page 4 is a persistent manufacturing page (attribute 2); page 10 carries
// attribute 0 when asked, which the command must leave alone. The
// controller runs initiator-only firmware: MFGPAGE runs there all the same.
std::string Topology(uint8_t page10TypeByte = 0x29) {
    const std::string page4 = Hex(Page(4, kPage4Size, 0x29));
    const std::string page10 = Hex(Page(10, kPage10Size, page10TypeByte));
    // The current, default and NVRAM copies of each page start identical, so any difference
    // afterwards comes from the command.
    return R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": false,
        "pci": {"deviceId": "0x0C20", "bus": 3},
        "pageImages": [{"type": 9, "number": 4, "current": ")" + page4 + R"(", "default": ")" + page4 +
           R"(", "nvram": ")" + page4 + R"("},
                       {"type": 9, "number": 10, "current": ")" + page10 + R"(", "default": ")" + page10 +
           R"(", "nvram": ")" + page10 + R"("}]}]})";
}

// The NVRAM copy of a manufacturing page after the run; a run that changed
// nothing leaves no state file.
Bytes NvramPage(const EmulatedMachine& machine, uint8_t number, const Bytes& initial) {
    const std::string state = ReadFile(machine.dir().File("state.json"));
    // A missing or empty state file means nothing was saved, so the page counts as unchanged.
    if (state.empty()) return initial;
    const auto doc = nlohmann::json::parse(state);
    for (const auto& p : doc["model"]["adapters"][0]["pageImages"]) {
        if (p["type"] == 9 && p["number"] == number) return FromHex(p["nvram"]);
    }
    // An empty result when the page is absent makes the caller's comparison fail.
    return {};
}

struct MfgCase {
    const char* name;
    std::vector<std::string> args;  // after "0 mfgpage"
    std::string out;                // after the banner
    int exitStatus;
    uint8_t page;
    int offset;  // the byte that changed; -1: none
    uint8_t value;
    uint8_t page10TypeByte;
};
void PrintTo(const MfgCase& c, std::ostream* os) { *os << c.name; }

// The passcode comes from the build through the MFGPAGE_PASSCODE macro.
const std::string kPass = MFGPAGE_PASSCODE;

// The value 0x1FF keeps only its low byte 0xFF. Offsets need a 0x or 0X prefix, so "16" is
// refused. Offsets below 4 fall in the header and are refused. 0x6C equals page 4's length and
// gets its own message, which shows the offset in lower case. Page 10 with type byte 0x09 in place
// of 0x29 fails with no usage text and no change.
const MfgCase kCases[] = {
    {"PasscodeInLowerCase", {Lower(kPass), "4", "0x10", "0x45"}, kDone, 0, 4, 0x10, 0x45, 0x29},
    {"PageInHexAndOffsetWithCapitalX", {kPass, "0x4", "0X10", "0x46"}, kDone, 0, 4, 0x10, 0x46, 0x29},
    {"OnlyTheLowByteOfTheValue", {kPass, "10", "0x20", "0x1FF"}, kDone, 0, 10, 0x20, 0xFF, 0x29},
    {"LastByteOfThePage", {kPass, "4", "0x6b", "0x01"}, kDone, 0, 4, 0x6B, 0x01, 0x29},
    {"FirstByteAfterTheHeader", {kPass, "4", "0x4", "0x02"}, kDone, 0, 4, 0x04, 0x02, 0x29},
    {"WrongPasscode", {kPass + "X", "4", "0x10", "0x45"}, "QUILLARC: Invalide Passcode.\n" + kError, 1, 4, -1, 0, 0x29},
    {"PasscodeCutShort", {kPass.substr(0, kPass.size() - 1), "4", "0x10", "0x45"},
     "QUILLARC: Invalide Passcode.\n" + kError, 1, 4, -1, 0, 0x29},
    {"PageFive", {kPass, "5", "0x10", "0x45"},
     "QUILLARC: Invalid Manufacturing Page Number specified \"5\"!\n" + kUsage + kError, 1, 4, -1, 0, 0x29},
    {"OffsetInTheHeader", {kPass, "4", "3", "0x45"}, "QUILLARC: Invalid Offset specified \"3\"!\n" + kUsage + kError, 1,
     4, -1, 0, 0x29},
    {"OffsetInTheHeaderInHex", {kPass, "4", "0x3", "0x45"},
     "QUILLARC: Invalid Offset specified \"0x3\"!\n" + kUsage + kError, 1, 4, -1, 0, 0x29},
    {"OffsetWithoutPrefix", {kPass, "4", "16", "0x45"},
     "QUILLARC: Invalid Offset specified \"16\"!\n" + kUsage + kError, 1, 4, -1, 0, 0x29},
    {"OffsetAtThePageLength", {kPass, "4", "0x6C", "0x45"},
     "QUILLARC: Invalid Offset specified \"0x6c\"! Manufacturing Page 4 is 108 bytes long.\n" + kError, 1, 4, -1, 0,
     0x29},
    {"ValueWithoutDigits", {kPass, "4", "0x10", "0x"},
     "QUILLARC: Invalid Value specified \"0x\"!\n" + kUsage + kError, 1, 4, -1, 0, 0x29},
    {"MissingValue", {kPass, "4", "0x10"}, kUsage + kError, 1, 4, -1, 0, 0x29},
    {"PageWithoutPersistentAttribute", {kPass, "10", "0x20", "0x45"}, kError, 1, 10, -1, 0, 0x09},
};

class MfgPage : public ::testing::TestWithParam<MfgCase> {};

TEST_P(MfgPage, WritesOneByteOrNothing) {
    const MfgCase& c = GetParam();
    EmulatedMachine machine(Topology(c.page10TypeByte));
    std::vector<std::string> args{"0", "mfgpage"};
    // Each case's arguments follow controller 0 and the mfgpage keyword.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = machine.Run(args);
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.exitStatus, c.exitStatus);

    // Rebuilds the page with the same type byte Topology used, so the expected and saved copies
    // start from the same bytes.
    const Bytes initial = Page(c.page, c.page == 4 ? kPage4Size : kPage10Size, c.page == 4 ? 0x29 : c.page10TypeByte);
    Bytes expected = initial;
    // An offset of -1 means the NVRAM copy must stay exactly as it started.
    if (c.offset >= 0) expected[static_cast<size_t>(c.offset)] = c.value;
    EXPECT_EQ(Hex(NvramPage(machine, c.page, initial)), Hex(expected));
    // The other page is never touched.
    const uint8_t other = c.page == 4 ? 10 : 4;
    const Bytes otherInitial = Page(other, other == 4 ? kPage4Size : kPage10Size, other == 4 ? 0x29 : c.page10TypeByte);
    EXPECT_EQ(Hex(NvramPage(machine, other, otherInitial)), Hex(otherInitial));
}

INSTANTIATE_TEST_SUITE_P(Cases, MfgPage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MfgCase>& info) { return std::string(info.param.name); });

TEST(MfgPageDryRun, SaysWhatWouldChangeAndWritesNothing) {
    EmulatedMachine machine(Topology());
    // The "from" value 0x50 is page 4 byte 0x10 as Page builds it.
    const auto r = machine.Run({"--dry-run", "0", "mfgpage", kPass, "4", "0x10", "0x45"});
    EXPECT_EQ(r.out, kBanner +
                         "QUILLARC: Dry run: byte 0x10 of Manufacturing Page 4 would change from 0x50 to 0x45; "
                         "nothing was changed.\n" +
                         kDone);
    const Bytes initial = Page(4, kPage4Size, 0x29);
    // A dry run leaves the NVRAM copy as it was.
    EXPECT_EQ(Hex(NvramPage(machine, 4, initial)), Hex(initial));
}

TEST(MfgPageHelp, KeywordOfTheDosProgram) {
    EmulatedMachine machine;
    // The help text starts its usage line at column 0, unlike kUsage's two-space indent, and adds
    // an example line.
    const auto r = machine.Run({"help", "MFGPAGE"});
    EXPECT_EQ(r.out, kBanner +
                         "quillarc <controller #> MFGPAGE <passcode> <page#> <offset> <value>\n    where <controller #> "
                         "is:\n      Number between 0 and 255\n    where <passcode> is:\n      Passcode to use this "
                         "command\n    where <page#> is:\n      Manufacturing Page 4 or 10 that needs to be modified\n "
                         "   where <offset> is:\n      Byte offset that needs to be modified\n    where <value> is:\n  "
                         "    Value that will be written to the specified offset\n\nExamples: quillarc 0 mfgpage "
                         "<passcode> 4 0x04 0x45 \n\nQUILLARC: Utility Completed Successfully.\n");
    EXPECT_EQ(r.exitStatus, 0);
}

}  // namespace
