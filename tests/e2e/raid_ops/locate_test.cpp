// LOCATE through the real binary: what it prints, its exit status and the
// controls the enclosure processor holds for the slot afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/raid_ops/raid_ops_fixture.h"

namespace {

using namespace raidops;
using testsupport::EmulatedMachine;

// Printed after every parameter error and compared byte for byte, including the trailing spaces
// and the tab.
const std::string kUsage =
    "  quillarc <controller #> LOCATE <Encl:Bay> <Action> [Wait [Time]]\n    where <controller #> is:\n      A "
    "controller number between 0 and 255.\n    where <Encl:Bay> is:\n      A valid Enclosure and Bay pair to identify "
    "\n      the drive\n    where <Action> is:\n      ON   -  turn ON the drives LED \n      OFF  -  turn OFF the "
    "drives LED \n    where [Wait [Time]] is: \n      Minimum time location indicator blink for a particular drive\n\t "
    "  optional option, valid only for ON action\n      Time -  Waiting time between 1 to 60 seconds\n      \n\n";
// Printed once for each change of the indicator; WaitOneSecondThenOff expects it twice, once for
// on and once for off after the wait.
const std::string kDone = "QUILLARC: LOCATE command completed successfully.\n";

// Slot status bits the enclosure processor reports: device present, hot
// spare, array member; and the identify request a host writes.
constexpr long long kPresent = 0x1, kHotSpare = 0x100, kMember = 0x200, kIdentify = 0x20000;
// Equals the -1 that SlotControl returns when the saved enclosure holds no entry for the slot, so
// refused rows expect no control to be stored.
constexpr long long kNothingWritten = -1;

// setUp edits BaseTopology before the machine starts. input goes to the run's standard input,
// where "\n" answers the Enter prompt. slot and control are read back from the saved adapter.
struct Case {
    const char* name;
    std::function<void(json&)> setUp;
    std::vector<std::string> args;  // after "0 locate"
    std::string input;
    std::string output;  // between the banner and the closing lines
    int exitStatus;
    int slot;
    long long control;  // slot control written to that slot afterwards
};

// Lets gtest show a failing row by its name instead of a byte dump of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Returns a setUp that replaces adapter 0's fault list with this single rule; the rule is captured
// by value, so each row keeps its own copy.
std::function<void(json&)> SepFault(json rule) {
    return [rule](json& t) { Adapter0(t)["faults"] = json::array({rule}); };
}

// A row that succeeds expects the reported bits plus kIdentify for on, or with kIdentify removed
// for off; e.g. member 2:0 ends as 0x1|0x200|0x20000 = 0x20201. Actions and WAIT are accepted in
// any letter case.
const Case kCases[] = {
    {"OnPlainDrive", nullptr, {"2:3", "on"}, "", kDone + Completed("LOCATE"), 0, 3, kPresent | kIdentify},
    // Every bit the enclosure processor reported goes back as it was.
    {"OnMemberKeepsItsBits", nullptr, {"2:0", "ON"}, "", kDone + Completed("LOCATE"), 0, 0,
     kPresent | kMember | kIdentify},
    {"OnHotSpare", nullptr, {"2:2", "On"}, "", kDone + Completed("LOCATE"), 0, 2, kPresent | kHotSpare | kIdentify},
    {"OffClearsOnlyIdentify",
     [](json& t) { Adapter0(t)["enclosures"][0]["slotControl"] = {{"0", kPresent | kMember | kIdentify}}; },
     {"2:0", "off"}, "", kDone + Completed("LOCATE"), 0, 0, kPresent | kMember},
    {"EmptyBay", nullptr, {"2:4", "on"}, "", "QUILLARC: Drive specified by 2:4 is not available.\n" + Failed("LOCATE"),
     1, 4, kNothingWritten},
    {"EnclosureProcessorOnly", nullptr, {"2:16", "on"}, "",
     "QUILLARC: Drive specified by 2:16 is not available.\n" + Failed("LOCATE"), 1, 16, kNothingWritten},
    {"WaitOnlyWithOn", nullptr, {"2:3", "off", "wait"}, "", "QUILLARC: Invalid parameter. \n" + kUsage + Failed("LOCATE"),
     1, 3, kNothingWritten},
    {"SomethingElseThanWait", nullptr, {"2:3", "on", "later", "5"}, "",
     "QUILLARC: Invalid parameter. \n" + kUsage + Failed("LOCATE"), 1, 3, kNothingWritten},
    {"WaitTooLong", nullptr, {"2:3", "on", "wait", "61"}, "",
     "QUILLARC: Invalid value for Time parameter, should be 1 to 60 seconds. \n" + kUsage + Failed("LOCATE"), 1, 3,
     kNothingWritten},
    {"UnknownAction", nullptr, {"2:3", "blink"}, "",
     "QUILLARC: Invalid value for Action parameter. \n" + kUsage + Failed("LOCATE"), 1, 3, kNothingWritten},
    {"InvalidEnclBay", nullptr, {"2:x", "on"}, "",
     "QUILLARC: Invalid Encl:Bay value specified for disk : \"2:x\"!\n"
     "QUILLARC: Invalid parameter for drive identification. \n" + kUsage + Failed("LOCATE"),
     1, 3, kNothingWritten},
    {"WithoutAction", nullptr, {"2:3"}, "", kUsage + Failed("LOCATE"), 1, 3, kNothingWritten},
    // 0x3c is sixty seconds and accepted; the refused read then ends the
    // command before any wait.
    {"SixtySecondsInHexThenReadRefused", SepFault({{"function", 24}, {"action", 1}, {"iocStatus", "0x0022"}}),
     {"2:3", "on", "wait", testsupport::ForProgram("0x3c", {{"uefi", "60"}})}, "",
     "QUILLARC: IocStatus = 34 IocLogInfo = 0\nQUILLARC: SEP read request failed. Cannot perform LOCATE.\n" +
         Failed("LOCATE"),
     1, 3, kNothingWritten},
    {"WriteRefused", SepFault({{"function", 24}, {"action", 0}, {"iocStatus", "0x0004"}, {"iocLogInfo", "0x10"}}),
     {"2:3", "on"}, "",
     "QUILLARC: IocStatus = 4 IocLogInfo = 16\nQUILLARC: SEP write request failed. Cannot perform LOCATE.\n" +
         Failed("LOCATE"),
     1, 3, kNothingWritten},
    {"ReadExchangeFails", SepFault({{"function", 24}, {"action", 1}, {"errno", 5}}), {"2:3", "on"}, "",
     "QUILLARC: QVI passthru failed for SEP read request. Cannot perform LOCATE.\n" + Failed("LOCATE"), 1, 3,
     kNothingWritten},
    {"WriteExchangeFails", SepFault({{"function", 24}, {"action", 0}, {"errno", 5}}), {"2:3", "on"}, "",
     "QUILLARC: QVI passthru failed for SEP write request. Cannot perform LOCATE.\n"
     "QUILLARC: The controller did not confirm the locate request; the indicator is off.\n" + Failed("LOCATE"), 1, 3,
     kNothingWritten},
    // The indicator stays as set once Enter is pressed.
    {"WaitForEnter", nullptr, {"2:3", "on", "WAIT"}, "\n", kDone + "Press enter to continue... \n" + Completed("LOCATE"),
     0, 3, kPresent | kIdentify},
    {"WaitOfZeroWaitsForEnter", nullptr, {"2:3", "on", "wait", "0"}, "\n",
     kDone + "Press enter to continue... \n" + Completed("LOCATE"), 0, 3, kPresent | kIdentify},
    // The only case in the suite that really waits: one second, then off.
    {"WaitOneSecondThenOff", nullptr, {"2:3", "on", "wait", "1"}, "", kDone + kDone + Completed("LOCATE"), 0, 3,
     kPresent},
    // Initiator-only firmware still runs LOCATE; an enclosure without a
    // processor refuses the read.
    {"EnclosureWithoutProcessor",
     [](json& t) {
         // Turns the adapter into initiator-only firmware with no volumes or physical disks.
         json& a = Adapter0(t);
         a["irFirmware"] = false;
         a["volumes"] = json::array();
         a["physDisks"] = json::array();
         // Enclosure 2 no longer names handle 10 as its processor.
         a["enclosures"][0]["sep"] = 0;
         // Index 0 of BaseTopology's devices is the enclosure processor (handle 10, slot 16), so
         // bay 2:16 disappears as well.
         a["devices"].erase(0);
     },
     {"2:3", "on"}, "",
     "QUILLARC: IocStatus = 7 IocLogInfo = 0\nQUILLARC: SEP read request failed. Cannot perform LOCATE.\n" +
         Failed("LOCATE"),
     1, 3, kNothingWritten},
};

// Holds no state; each Case in kCases becomes one instance.
class Locate : public testing::TestWithParam<Case> {};

// Runs "0 locate" plus the row's arguments and input, then checks stdout, an empty stderr, the
// exit status and the saved control of the row's slot.
TEST_P(Locate, PrintsAndLeavesTheSlotControlsAsExpected) {
    const Case& c = GetParam();
    json topology = BaseTopology();
    if (c.setUp) c.setUp(topology);
    // Always starts from the fixture's topology, never the built-in machine, so the bay numbers
    // above refer to BaseTopology.
    EmulatedMachine machine(topology.dump());
    std::vector<std::string> args{"0", "locate"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = machine.Run(args, c.input);
    EXPECT_EQ(r.out, kBanner + c.output);
    // Error messages are expected on stdout as well, so anything on stderr fails the test.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    // Reads state.json, or topology.json when nothing was saved; OffClearsOnlyIdentify's seeded
    // control therefore counts as the starting value.
    EXPECT_EQ(SlotControl(SavedAdapter(machine), c.slot), c.control);
}

// Names each instance after Case::name, so the names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Locate, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
