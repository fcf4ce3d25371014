// Every command against a controller that fails it in each way it can: the
// firmware refuses the request (with and without log info), the driver
// fails the ioctl, the reply comes back cut short or never, the controller
// is faulted or held in reset, the adapter disappears after discovery, or
// another process holds the state file. The program must end within its
// timeouts with the exit status and message of its own failure paths,
// never crash, and never call a failure a success.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;

// Requests that are never answered wait a hundredth of their timeout.
constexpr const char* kTimeScale = "0.01";
constexpr double kLongestRunSeconds = 20;

struct Command {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    // The request that does the command's work (a fault rule's selectors);
    // empty for commands that only read.
    const char* work;
    // The line before the closing one when the firmware refuses that
    // request with IOCStatus 4 and log info 31120000h (the boot commands say
    // why only in their diagnostic output).
    const char* refused;
};

// Configuration requests: the IR event log page read and written, BIOS
// page 2 saved to NVRAM.
const char* const kLogPageRead = R"("function": 4, "pageType": 15, "extPageType": 20, "action": 1)";
const char* const kLogPageWrite = R"("function": 4, "pageType": 15, "extPageType": 20, "action": 2)";
const char* const kBiosPage2Save = R"("function": 4, "pageType": 2, "pageNumber": 2, "action": 4)";

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"list", {"list"}, "", "", ""},
        {"display", {"0", "display"}, "", "", ""},
        {"status", {"0", "status"}, "", "", ""},
        {"create", {"0", "create", "raid1", "max", "2:3", "2:5", "noprompt"}, "", R"("function": 21, "action": 2)",
         "QUILLARC: Volume creation failed."},
        {"delete", {"0", "delete", "noprompt"}, "", R"("function": 21, "action": 3)",
         "QUILLARC: Volume deletion failed."},
        {"deletevolume", {"0", "deletevolume", "286", "noprompt"}, "", R"("function": 21, "action": 3)",
         "QUILLARC: Volume deletion failed."},
        {"hotspare", {"0", "hotspare", "2:6"}, "YES\nNO\n", R"("function": 21, "action": 29)",
         "QUILLARC: Hot Spare disk create failed."},
        {"setoffline", {"0", "setoffline", "2:1"}, "YES\n", R"("function": 21, "action": 10)",
         "QUILLARC: Setting Physical disk offline failed ."},
        {"constchk", {"0", "constchk", "286", "noprompt"}, "", R"("function": 21, "action": 33)",
         "QUILLARC: IocStatus = 4 IocLogInfo = 31120000"},
        {"logir upload", {"0", "logir", "upload", "ir.log"}, "", kLogPageRead, "QUILLARC: LogIR command failed."},
        {"logir clear", {"0", "logir", "clear", "noprompt"}, "", kLogPageWrite, "QUILLARC: LogIR command failed."},
        {"bootir", {"0", "bootir", "286"}, "", kBiosPage2Save, ""},
        {"bootencl", {"0", "bootencl", "2:4"}, "", kBiosPage2Save, ""},
        {"altbootir", {"0", "altbootir", "285"}, "", kBiosPage2Save, ""},
        {"altbootencl", {"0", "altbootencl", "2:5"}, "", kBiosPage2Save, ""},
        {"locate", {"0", "locate", "2:3", "on"}, "", R"("function": 24)",
         "QUILLARC: SEP read request failed. Cannot perform LOCATE."},
    };
    return commands;
}

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

struct Fault {
    const char* name;
    const char* effect;  // a fault rule's effect
};

const Fault kFaults[] = {
    {"iocstatus", R"("iocStatus": "0x0004")"},
    {"iocstatus+loginfo", R"("iocStatus": "0x0004", "iocLogInfo": "0x31120000")"},
    {"EIO", R"("errno": 5)"},
    {"EFAULT", R"("errno": 14)"},
    {"EAGAIN", R"("errno": 11)"},
    {"truncated", R"("truncateReply": 8)"},
    {"no reply", R"("noReply": true)"},
    {"vanished", R"("vanish": true)"},
};

std::string WithAdapterZero(const std::string& key, const nlohmann::json& value) {
    nlohmann::json doc = nlohmann::json::parse(emu::Emulator::DefaultTopologyText());
    doc["adapters"][0][key] = value;
    return doc.dump();
}

std::string WithRule(const std::string& rule) {
    return WithAdapterZero("faults", nlohmann::json::array({nlohmann::json::parse(rule)}));
}

struct Outcome {
    int exitStatus;
    std::string message;  // the program's last line
    std::string before;   // and the one before it
    std::string out;
};

// The last `count` lines that are not empty, the last one first.
std::vector<std::string> LastLines(const std::string& out, size_t count) {
    std::vector<std::string> lines;
    size_t end = out.size();
    while (lines.size() < count && end > 0) {
        const size_t start = out.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        if (end > from) lines.push_back(out.substr(from, end - from));
        if (start == std::string::npos) break;
        end = start;
    }
    lines.resize(count);
    return lines;
}

Outcome RunUnderFault(const EmulatedMachine& machine, const Command& c, const std::string& label) {
    const auto start = std::chrono::steady_clock::now();
    const auto r = machine.Run(c.args, c.input, {{"QUILLARC_EMU_TIME_SCALE", kTimeScale}});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(r.exitStatus, -1) << label << ": did not exit\n" << r.err;
    EXPECT_LT(seconds, kLongestRunSeconds) << label;
    const bool succeeded = r.out.find("Utility Completed Successfully") != std::string::npos;
    EXPECT_EQ(succeeded, r.exitStatus == 0) << label << "\n" << r.out;
    const auto last = LastLines(r.out, 2);
    return {r.exitStatus, last[0], last[1], r.out};
}

struct Expected {
    int exitStatus;
    std::string message;
};

const std::string kNotFound = "QUILLARC: No Controller Found at index 0.";

// LIST's line for controller 0 when it could not be read, or (no reply
// through the driver) did not answer.
bool ListSaysUnread(const std::string& out) {
    return out.find("\nQUILLARC: Couldn't get controller information for index 0!\n") != std::string::npos ||
           out.find("\nQUILLARC: Controller at index 0 is not responding") != std::string::npos;
}

std::string Upper(const std::string& name) {
    std::string word = name.substr(0, name.find(' '));
    for (char& ch : word) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    return word;
}

// What the program must end with. LIST reports the adapters discovery
// found, whatever follows, and fails for the one it could not read. Any failure while a controller is opened leaves
// it unfound (a page whose reply is cut short is a failed read). A command's
// own request that fails fails the command, and so does a change whose
// reply is cut short: the reply does not say whether it was carried out.
Expected ExpectedOutcome(const Command& c, bool atWork) {
    const std::string name = Upper(c.name);
    const std::string failed = "QUILLARC: Error executing command " + name + ".";
    if (name == "LIST") return {1, ""};
    return {1, atWork ? failed : kNotFound};
}

// The reads a controller is known by, each failing once: IOC Facts and IO
// Unit page 1 at discovery (whether integrated RAID is on), manufacturing
// page 10, IOC page 6 and IOC Facts again when the controller is opened.
struct OpeningRead {
    const char* name;
    const char* selectors;
};

const OpeningRead kOpeningReads[] = {
    {"discovery IOC Facts", R"("function": 3, "count": 1)"},
    {"discovery IO unit page 1", R"("function": 4, "pageType": 0, "pageNumber": 1, "count": 1)"},
    {"manufacturing page 10", R"("function": 4, "pageType": 9, "pageNumber": 10, "count": 1)"},
    {"IOC page 6", R"("function": 4, "pageType": 1, "pageNumber": 6, "count": 1)"},
    {"opening IOC Facts", R"("function": 3, "skip": 1, "count": 1)"},
};

// A controller that could not be read is never reported as one without
// volumes, and nothing done to it is reported as done.
void CheckUnreadable(const EmulatedMachine& machine, const Command& c, const std::string& label) {
    const auto r = machine.Run(c.args, c.input, {{"QUILLARC_EMU_TIME_SCALE", kTimeScale}});
    for (const char* claim : {"there are no IR volumes", "successful", "Successfully"}) {
        if (Upper(c.name) == "LIST" && std::string(claim) == "Successfully") continue;
        EXPECT_EQ(r.out.find(claim), std::string::npos) << label << "\n" << r.out;
    }
    if (Upper(c.name) == "LIST") {
        // LIST makes only discovery's reads: it fails where one of them
        // failed, and says which controller it could not read.
        const bool unread = ListSaysUnread(r.out);
        EXPECT_EQ(r.exitStatus, unread ? 1 : 0) << label << "\n" << r.out;
        return;
    }
    EXPECT_EQ(r.exitStatus, 1) << label;
    const auto last = LastLines(r.out, 2);
    EXPECT_EQ(last[0], kNotFound) << label << "\n" << r.out;
}

void Check(const EmulatedMachine& machine, const Command& c, const std::string& fault, bool atWork) {
    const std::string label = c.name + std::string(" / ") + fault + (atWork ? " at its work" : " after discovery");
    const Outcome got = RunUnderFault(machine, c, label);
    const Expected want = ExpectedOutcome(c, atWork);
    EXPECT_EQ(got.exitStatus, want.exitStatus) << label;
    // LIST goes on to the healthy controller after the sick one's line.
    if (Upper(c.name) == "LIST") {
        EXPECT_TRUE(ListSaysUnread(got.out)) << label << "\n" << got.out;
        return;
    }
    EXPECT_EQ(got.message, want.message) << label;
    if (atWork && fault == "iocstatus+loginfo" && *c.refused) {
        EXPECT_EQ(got.before, c.refused) << label;
    }
}

class FaultSurvival : public testing::TestWithParam<Command> {};

TEST_P(FaultSurvival, EveryFaultEndsTheCommandAsItsFailurePathsSay) {
    const Command& c = GetParam();
    for (const Fault& f : kFaults) {
        // Discovery asks each adapter for its facts and IOC page 1; the
        // fault starts with the request after them.
        EmulatedMachine atOpen(WithRule(std::string("{\"skip\": 2, ") + f.effect + "}"));
        Check(atOpen, c, f.name, false);
        if (*c.work == '\0') continue;
        EmulatedMachine atWork(WithRule(std::string("{") + c.work + ", " + f.effect + "}"));
        Check(atWork, c, f.name, true);
    }
    for (const OpeningRead& read : kOpeningReads) {
        for (const Fault& f : kFaults) {
            EmulatedMachine machine(WithRule(std::string("{") + read.selectors + ", " + f.effect + "}"));
            CheckUnreadable(machine, c, c.name + std::string(" / ") + f.name + " at " + read.name);
        }
    }
    // Through the driver, which shows no controller state, a controller in
    // FAULT or held in reset is one that does not answer; it is named so,
    // in LIST too, and is not asked again.
    const std::string notResponding =
        "QUILLARC: Controller at index 0 is not responding (it may be in FAULT state or resetting)!";
    for (const char* state : {"FAULT", "RESET"}) {
        const std::string label = c.name + std::string(" / controller in ") + state;
        EmulatedMachine down(WithAdapterZero("iocState", state));
        const Outcome got = RunUnderFault(down, c, label);
        EXPECT_EQ(got.exitStatus, 1) << label;
        if (Upper(c.name) == "LIST") {
            EXPECT_NE(got.out.find("\n" + notResponding + "\n"), std::string::npos) << label << "\n" << got.out;
        } else {
            EXPECT_EQ(got.message, kNotFound) << label;
            EXPECT_EQ(got.before, notResponding) << label << "\n" << got.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultSurvival, testing::ValuesIn(Commands()),
                         [](const testing::TestParamInfo<Command>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

// Another process that keeps the state file: the launcher gives up within
// the (scaled) request timeout with one line, instead of waiting for good.
TEST(FaultSurvivalStateFile, HeldByAnotherProcess) {
    EmulatedMachine machine;
    const std::string state = machine.dir().File("state.json");
    ASSERT_EQ(machine.Run({"0", "status"}).exitStatus, 0);
    const int fd = open((state + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    const auto r = machine.Run({"0", "status"}, "", {{"QUILLARC_EMU_TIME_SCALE", kTimeScale}});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fd);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "quillarc-emu: state file " + state + " is locked by another process\n");
    EXPECT_LT(seconds, kLongestRunSeconds);
    EXPECT_EQ(machine.Run({"0", "status"}).exitStatus, 0);
}

}  // namespace
