// The DOS machine failing the program (QUILLARC_EMU_DOS_FAULTS): every fault
// ends in the program's own message and exit status, never in a crash.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;

const std::string kBanner = testsupport::kBanner;
const std::string kHeader =
    "\n         Adapter      Vendor  Device                       SubSys  SubSys \n"
    " Index    Type          ID      ID    Pci Address          Ven ID  Dev ID \n"
    " -----  ------------  ------  ------  -----------------    ------  ------ \n";
const std::string kSecondAdapterAlone =
    kHeader + "   0     QV3416       f0c1h   c41h    00h:05h:00h:00h      f0c1h   3201h \n";

struct FaultCase {
    const char* name;
    const char* faults;
    std::vector<std::string> args;
    std::string out;  // after the banner
    int exitStatus;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase kCases[] = {
    // Without a PCI BIOS nothing can be found.
    {"NoDirectoryList", "no-directory", {"list"}, "QUILLARC: QVSLib2 Error 1\n", 1},
    {"NoDirectoryOpen", "no-directory", {"0", "display"}, "QUILLARC: No Controller Found at index 0.\n", 1},
    {"BadChecksumList", "bad-checksum", {"list"}, "QUILLARC: QVSLib2 Error 1\n", 1},
    // Controllers are found, but no buffer the controller could reach exists:
    // each is listed, and none can be read.
    {"PagingOffList", "paging-off", {"list"},
     kHeader + "   0     QV3216       f0c1h   c21h    00h:03h:00h:00h      f0c1h   3101h \n" +
         "QUILLARC: Couldn't get controller information for index 0!\n" + kHeader +
         "   1     QV3416       f0c1h   c41h    00h:05h:00h:00h      f0c1h   3201h \n" +
         "QUILLARC: Couldn't get controller information for index 1!\n",
     1},
    {"PageNotPresentOpen", "page-not-present", {"0", "display"},
     "QUILLARC: Couldn't get controller information!\nQUILLARC: No Controller Found at index 0.\n", 1},
    // A controller whose registers cannot be mapped is passed over; the next
    // one takes its number.
    {"MapFailureList", "map-failure:0", {"list"}, kSecondAdapterAlone + "QUILLARC: Utility Completed Successfully.\n",
     0},
    {"MapFailureOpenLast", "map-failure:1", {"1", "status"},
     "QUILLARC: Controller with index 1 not found!\nQUILLARC: No Controller Found at index 1.\n", 1},
    // Every item of the list counts: with both windows refused nothing is found.
    {"MapFailureEveryAdapter", "map-failure:0,map-failure:1", {"list"}, "QUILLARC: No Controllers Found.\n", 1},
};

class MachineFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MachineFault, EndsInTheProgramsMessage) {
    const FaultCase& c = GetParam();
    EmulatedMachine machine;
    const auto r = machine.Run(c.args, "", {{"QUILLARC_EMU_DOS_FAULTS", c.faults}});
    EXPECT_EQ(r.out, kBanner + c.out);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, MachineFault, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(MachineFaultSetting, UnknownFaultIsRefused) {
    EmulatedMachine machine;
    const auto r = machine.Run({"list"}, "", {{"QUILLARC_EMU_DOS_FAULTS", "paging-of"}});
    // The program got as far as its banner: the machine is first asked for
    // something at discovery.
    EXPECT_EQ(r.out, kBanner);
    EXPECT_NE(r.err.find("QUILLARC_EMU_DOS_FAULTS: \"paging-of\""), std::string::npos);
    EXPECT_EQ(r.exitStatus, 2);
}

}  // namespace
