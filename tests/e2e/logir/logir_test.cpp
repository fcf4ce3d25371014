// LOGIR through the real binary: the upload file, the clear and their errors.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <time.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;
const std::string kBanner = testsupport::kBanner;
using testsupport::ReadFile;

const std::string kSuccess = "QUILLARC: LogIR command successful.\n"
                             "QUILLARC: Command LOGIR Completed Successfully.\n"
                             "QUILLARC: Utility Completed Successfully.\n";
const std::string kError = "QUILLARC: Error executing command LOGIR.\n";
const std::string kUsage =
    "  The format of the LOGIR command is\n"
    "    quillarc <controller #> logir <action> [<filename>] [noprompt]\n"
    "      where <controller #> is:\n"
    "          A controller number between 0 and 255.\n"
    "      where <action> is:\n"
    "          upload - Uploads IR log entries to a file (default logir.log)\n"
    "          clear  - Erases IR log entries in the controller\n"
    "      where <filename> is:\n"
    "          An optional valid filename used with 'upload' action. If no\n"
    "          filename is specified, default of logir.log is used.\n"
    "      where noprompt is an optional argument that eliminates\n"
    "          warnings and prompts\n\n";
const std::string kPrompt =
    "WARNING: Proceeding with this operation will erase all log information \n"
    "         stored in the controller. Are you sure you want to proceed (YES/NO)? ";

const std::string kRuleLine = "=============================================\n";
const std::string kNote =
    "NOTE: Timestamp is time when log entry was \n      generated and is number of secs \n"
    "      elapsed since the card was last reset.\n\n";

// The file as expected, the timestamp line stood in for by "<stamp>".
std::string LogFile(int entries, int ioc, const std::string& entryLines) {
    return kRuleLine + "<stamp>" + "Number of Log Entries = " + std::to_string(entries) + " on IOC: " +
           std::to_string(ioc) + "\n" + "Log created using quillarc v17.00.00.00\n" +
           "IR Log Definitions Revision Level: v00.00.10\n" + kRuleLine + kNote + entryLines;
}

// One entry whose words at 0x04 and from 0x18 on are zero.
std::string Entry(const std::string& at00, const std::string& at08, const std::string& at0C, const std::string& at10,
                  const std::string& at14) {
    std::string text = "0x00:" + at00 + "\n0x04:00 00 00 00\n0x08:" + at08 + "\n0x0C:" + at0C + "\n0x10:" + at10 +
                       "\n0x14:" + at14 + "\n";
    for (const char* offset : {"18", "1C", "20", "24", "28", "2C"}) text += std::string("0x") + offset + ":00 00 00 00\n";
    return text + "\n";
}

// The default topology's factory log.
const std::string kDefaultLog = LogFile(4, 0,
                                        Entry("00 00 00 0C", "00 01 00 01", "00 00 00 01", "00 00 01 1E", "00 00 00 00") +
                                            Entry("00 00 00 0E", "00 02 00 02", "00 00 00 05", "00 00 01 1E", "00 00 00 0B") +
                                            Entry("00 00 00 0F", "00 02 00 03", "00 00 00 05", "00 01 01 1E", "00 00 00 0C") +
                                            Entry("00 00 0E 15", "00 03 00 04", "00 00 00 11", "00 02 00 00", "00 00 00 0D"));
const std::string kEmptyLog = LogFile(0, 0, "");

// Splits the timestamp line off: the rest must match `expected` byte for
// byte, and the stamp must be the local time of the run to the second.
void ExpectLogFile(const std::string& text, const std::string& linuxText, time_t before, time_t after) {
    const std::string expected = testsupport::FileText(linuxText);
    static const std::regex kStamp("IR Log Data Parsed: (\\d{4}):(\\d\\d):(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)\r?\n");
    const size_t start = testsupport::FileText(kRuleLine).size();
    const size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos) << text;
    const std::string stamp = text.substr(start, end + 1 - start);
    EXPECT_EQ(text.substr(0, start) + "<stamp>" + text.substr(end + 1), expected);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(stamp, m, kStamp)) << stamp;
    struct tm local {};
    local.tm_year = std::stoi(m[1]) - 1900;
    local.tm_mon = std::stoi(m[2]) - 1;
    local.tm_mday = std::stoi(m[3]);
    local.tm_hour = std::stoi(m[4]);
    local.tm_min = std::stoi(m[5]);
    local.tm_sec = std::stoi(m[6]);
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    EXPECT_GE(when, before) << stamp;
    EXPECT_LE(when, after) << stamp;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

struct UploadCase {
    const char* name;
    std::vector<std::string> args;  // after "0 logir"
    std::string file;               // the file written, in the scratch directory
};

class LogIrUpload : public ::testing::TestWithParam<UploadCase> {};

TEST_P(LogIrUpload, WritesTheWholeLogToTheNamedFile) {
    const UploadCase& c = GetParam();
    EmulatedMachine machine;
    std::vector<std::string> args{"0", "logir"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.file.find('/') != std::string::npos) mkdir(machine.dir().File(c.file.substr(0, c.file.rfind('/'))).c_str(), 0755);
    const time_t before = time(nullptr);
    const auto r = machine.Run(args);
    const time_t after = time(nullptr);
    // The UEFI program takes file names of up to 255 characters.
    if (testsupport::ProgramUnderTest() == "uefi" && c.file.size() > 255) {
        EXPECT_EQ(r.out, kBanner + "WARNING : Unable to open the specified file " + c.file + " for logging\n" + kError);
        return;
    }
    EXPECT_EQ(r.out, kBanner + kSuccess);
    EXPECT_EQ(r.exitStatus, 0);
    ASSERT_TRUE(Exists(machine.dir().File(c.file))) << c.file;
    ExpectLogFile(ReadFile(machine.dir().File(c.file)), kDefaultLog, before, after);
}

// A path of 300 characters: a directory of 150 and a file of 149.
const std::string kLongPath = std::string(150, 'd') + "/" + std::string(149, 'f');

INSTANTIATE_TEST_SUITE_P(
    Names, LogIrUpload,
    ::testing::Values(UploadCase{"Named", {"upload", "ir.log"}, "ir.log"},
                      UploadCase{"DefaultName", {"upload"}, "logir.log"},
                      UploadCase{"ActionInAnyCase", {"UPLOAD"}, "logir.log"},
                      UploadCase{"NameLowered", {"Upload", "MyLog.TXT"}, "mylog.txt"},
                      UploadCase{"NameBeginningWithADigitKeepsItsCase", {"upload", "1Log.TXT"}, "1Log.TXT"},
                      UploadCase{"PathKeepsItsCase", {"upload", "./Up.LOG"}, "Up.LOG"},
                      UploadCase{"NopromptAloneMeansTheDefault", {"upload", "NOPROMPT"}, "logir.log"},
                      UploadCase{"NopromptLastAfterAName", {"upload", "ir.log", "noprompt"}, "ir.log"},
                      // noprompt is taken out where it stands.
                      UploadCase{"NopromptBeforeTheName", {"upload", "noprompt", "mylog"}, "mylog"},
                      UploadCase{"ThreeHundredCharacterPath", {"upload", kLongPath}, kLongPath}),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

// Entry bytes all different, so a word or a byte out of place shows; the
// IOC number comes from the controller. With diagnostics on, the entry lines
// go to the console as well.
TEST(LogIr, EveryEntryByteInItsPlace) {
    std::string data;
    for (int b = 0x11; b <= 0x30; ++b) data += "0123456789abcdef"[b >> 4] + std::string(1, "0123456789abcdef"[b & 15]);
    EmulatedMachine machine(R"({"adapters": [{"iocNumber": 5, "node": "/dev/qvs3ctl", "irFirmware": true,
        "pci": {"deviceId": "0x0C20", "bus": 3}, "enclosures": [{"handle": 1, "slots": 8, "firstSlot": 0}],
        "log": [{"timestamp": "0x04030201", "sequence": "0x0605", "locale": "0x0807", "code": "0x0A09",
                 "data": ")" + data + R"("}]}]})");
    const time_t before = time(nullptr);
    const auto r = machine.Run({"0", "logir", "upload", "one.log"}, "", {{"QUILLARC_DEBUG", "on"}});
    const time_t after = time(nullptr);
    const std::string entry =
        "0x00:04 03 02 01\n0x04:00 00 00 00\n0x08:08 07 06 05\n0x0C:00 00 0A 09\n"
        "0x10:14 13 12 11\n0x14:18 17 16 15\n0x18:1C 1B 1A 19\n0x1C:20 1F 1E 1D\n"
        "0x20:24 23 22 21\n0x24:28 27 26 25\n0x28:2C 2B 2A 29\n0x2C:30 2F 2E 2D\n\n";
    // The UEFI program has no environment to turn diagnostics on.
    EXPECT_EQ(r.out, kBanner + testsupport::ForProgram(entry, {{"uefi", ""}}) + kSuccess);
    ExpectLogFile(ReadFile(machine.dir().File("one.log")), LogFile(1, 5, entry), before, after);
}

TEST(LogIr, ClearEmptiesTheLogAndALaterUploadShowsNoEntries) {
    EmulatedMachine machine;
    const time_t before = time(nullptr);
    ASSERT_EQ(machine.Run({"0", "logir", "upload", "ir.log"}).exitStatus, 0);
    const auto cleared = machine.Run({"0", "logir", "clear", "noprompt"});
    EXPECT_EQ(cleared.out, kBanner + kSuccess);
    EXPECT_EQ(cleared.exitStatus, 0);
    const auto again = machine.Run({"0", "logir", "upload", "empty.log"});
    const time_t after = time(nullptr);
    EXPECT_EQ(again.out, kBanner + kSuccess);
    ExpectLogFile(ReadFile(machine.dir().File("ir.log")), kDefaultLog, before, after);
    ExpectLogFile(ReadFile(machine.dir().File("empty.log")), kEmptyLog, before, after);
}

struct ClearCase {
    const char* name;
    std::vector<std::string> args;  // after "0 logir"
    std::string answer;
    std::string out;  // after the banner
    int exitStatus;
    int entriesAfter;
};

class LogIrClear : public ::testing::TestWithParam<ClearCase> {};

TEST_P(LogIrClear, AsksUnlessToldNotTo) {
    const ClearCase& c = GetParam();
    EmulatedMachine machine;
    std::vector<std::string> args{"0", "logir"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = machine.Run(args, c.answer);
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    ASSERT_EQ(machine.Run({"0", "logir", "upload", "after.log"}).exitStatus, 0);
    EXPECT_NE(ReadFile(machine.dir().File("after.log")).find(testsupport::FileText(
                  "Number of Log Entries = " + std::to_string(c.entriesAfter) + " on IOC: 0\n")),
              std::string::npos);
}

const std::string kAborted = "QUILLARC: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n" + kError;

INSTANTIATE_TEST_SUITE_P(
    Answers, LogIrClear,
    ::testing::Values(ClearCase{"Yes", {"clear"}, "YES\n", kPrompt + kSuccess, 0, 0},
                      ClearCase{"YesInAnyCase", {"CLEAR"}, "yEs\n", kPrompt + kSuccess, 0, 0},
                      ClearCase{"No", {"clear"}, "no\n", kPrompt + kAborted, 1, 4},
                      ClearCase{"YesWithATrailingBlank", {"clear"}, "YES \n", kPrompt + kAborted, 1, 4},
                      ClearCase{"EndOfInput", {"clear"}, "", kPrompt + kAborted, 1, 4},
                      ClearCase{"Noprompt", {"clear", "NoPrompt"}, "", kSuccess, 0, 0},
                      ClearCase{"NopromptAfterAName", {"clear", "x.log", "noprompt"}, "", kSuccess, 0, 0}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

// How many configuration requests for the log page the emulator saw: a rule
// that matches them and never fires counts them in the state file.
const std::string kCountingTopology = R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
    "pci": {"deviceId": "0x0C20", "bus": 3}, "enclosures": [{"handle": 1, "slots": 8, "firstSlot": 0}],
    "log": [{"timestamp": 1, "sequence": 1, "locale": "0x0001", "code": "0x0001"}],
    "faults": [{"function": 4, "pageType": 15, "extPageType": 20, "skip": 1000000}]}]})";

int LogPageRequests(const EmulatedMachine& machine) {
    const std::string state = machine.dir().File("state.json");
    if (!Exists(state)) return 0;  // a match is a change: no state, no match
    const auto doc = nlohmann::json::parse(ReadFile(state));
    return doc["model"]["adapters"][0]["faults"][0]["seen"].get<int>();
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;  // after "0 logir"
    std::string out;                // after the banner
};

class LogIrRefused : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LogIrRefused, NothingIsReadFromTheController) {
    const FailureCase& c = GetParam();
    EmulatedMachine machine(kCountingTopology);
    std::vector<std::string> args{"0", "logir"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = machine.Run(args, "YES\n");
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(LogPageRequests(machine), 0);
}

const std::string kCountMessage = "QUILLARC: Incorrect number of command line parameters for 'LOGIR' command!\n";
const std::string kTooLong = std::string(300, 'n');

INSTANTIATE_TEST_SUITE_P(
    Cases, LogIrRefused,
    ::testing::Values(
        FailureCase{"NoAction", {}, kCountMessage + kUsage + kError},
        FailureCase{"FourParameters", {"upload", "a", "b", "c"}, kCountMessage + kUsage + kError},
        // Only noprompt is taken out; a second name is not passed over.
        FailureCase{"TwoNames", {"upload", "a", "b"}, kCountMessage + kUsage + kError},
        // A global option after the index: refused before anything is sent.
        FailureCase{"DryRunAfterTheIndex", {"clear", "--dry-run", "noprompt"},
                    "QUILLARC: The option --dry-run must be given before the controller index.\n"},
        FailureCase{"UnknownAction", {"erase"}, "QUILLARC: Invalid action specified \"erase\"!\n" + kUsage + kError},
        FailureCase{"ActionShownLowered", {"ERASE", "x"}, "QUILLARC: Invalid action specified \"erase\"!\n" + kUsage + kError},
        FailureCase{"ActionNotBeginningWithALetter", {"1upload"},
                    "QUILLARC: Invalid action specified \"1upload\"!\n" + kUsage + kError},
        FailureCase{"DirectoryThatDoesNotExist", {"upload", "nodir/ir.log"},
                    "WARNING : Unable to open the specified file nodir/ir.log for logging\n" + kError},
        FailureCase{"NameLongerThanTheSystemTakes", {"upload", kTooLong},
                    "WARNING : Unable to open the specified file " + kTooLong + " for logging\n" + kError}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The counting rule sees the upload's header and read, and a clear's write.
// The size query reads the whole page, which the read then takes from the
// command's answers.
TEST(LogIr, UploadReadsAndClearWritesTheLogPage) {
    EmulatedMachine machine(kCountingTopology);
    ASSERT_EQ(machine.Run({"0", "logir", "upload"}).exitStatus, 0);
    const int upload = LogPageRequests(machine);
    EXPECT_EQ(upload, 2);  // header and read
    ASSERT_EQ(machine.Run({"0", "logir", "clear", "noprompt"}).exitStatus, 0);
    EXPECT_EQ(LogPageRequests(machine) - upload, 4);  // the same, then header and write
}

// An upload whose file did not get the whole log is no copy of it: it fails,
// naming the file, so that a script does not go on to clear the log.
// /dev/full reaches the UEFI program as a file of its stand-in volume that
// takes no write either, and stays the device it is.
TEST(LogIr, UploadToAFullDiskFailsNamingTheFile) {
    EmulatedMachine machine;
    for (const auto& full : {testsupport::FileOnAFullDisk(), testsupport::FullDiskFile{"/dev/full", {}}}) {
        const auto r = machine.Run({"0", "logir", "upload", full.name}, "", full.env);
        EXPECT_EQ(r.out, kBanner + "QUILLARC: Writing the file " + full.name + " failed; the file is incomplete.\n" +
                             "QUILLARC: Error uploading IR Log entries!\nQUILLARC: LogIR command failed.\n" + kError);
        EXPECT_EQ(r.exitStatus, 1);
    }
    struct stat device;
    ASSERT_EQ(stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

// A controller that refuses the page: the upload's file stays empty.
TEST(LogIr, FailedReadLeavesTheFileEmpty) {
    EmulatedMachine machine(R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
        "pci": {"deviceId": "0x0C20", "bus": 3}, "enclosures": [{"handle": 1, "slots": 8, "firstSlot": 0}],
        "faults": [{"function": 4, "action": 1, "pageType": 15, "extPageType": 20, "iocStatus": "0x0022"}]}]})");
    const auto upload = machine.Run({"0", "logir", "upload", "ir.log"});
    EXPECT_EQ(upload.out, kBanner + "QUILLARC: Error uploading IR Log entries!\nQUILLARC: LogIR command failed.\n" + kError);
    EXPECT_EQ(upload.exitStatus, 1);
    EXPECT_TRUE(Exists(machine.dir().File("ir.log")));
    EXPECT_EQ(ReadFile(machine.dir().File("ir.log")), "");
    const auto clear = machine.Run({"0", "logir", "clear", "noprompt"});
    EXPECT_EQ(clear.out, kBanner + "QUILLARC: Error clearing IR Log entries!\nQUILLARC: LogIR command failed.\n" + kError);
    EXPECT_EQ(clear.exitStatus, 1);
}

}  // namespace
