// Opening a controller: what a command sees when the adapter is missing,
// answers badly, or offers no integrated RAID.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;

const std::string kBanner = testsupport::kBanner;

std::string OneAdapter(const std::string& extra) {
    return R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
               "pci": {"deviceId": "0x0C20", "bus": 3},
               "enclosures": [{"handle": 1, "slots": 8, "firstSlot": 0}],
               "devices": [{"handle": 9, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 1000000}])" +
           extra + "}]}";
}

// IOC page 6 whose capabilities offer global hot spares and no RAID level.
const std::string kHotSparesOnly =
    R"(, "pageImages": [{"type": 1, "number": 6, "current": "000f060101000000)" + std::string(104, '0') + "\"}]";

TEST(OpenController, IndexBeyondTheLastAdapter) {
    EmulatedMachine machine;
    const auto r = machine.Run({"9", "display"});
    EXPECT_EQ(r.out, kBanner + "QUILLARC: Controller with index 9 not found!\nQUILLARC: No Controller Found at index 9.\n");
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "");
}

TEST(OpenController, FirmwareWithoutFactsCannotBeOpened) {
    EmulatedMachine machine(OneAdapter(R"(, "faults": [{"function": 3, "iocStatus": "0x8004", "iocLogInfo": "0x31170000"}])"));
    const auto r = machine.Run({"0", "display"});
    // The direct programs read IOC Facts by handshake at discovery, and
    // without them cannot start the message unit: the controller is there
    // all the same, only unreadable.
    EXPECT_EQ(r.out, kBanner + "QUILLARC: Couldn't get controller information!\n"
                               "QUILLARC: No Controller Found at index 0.\n");
    EXPECT_EQ(r.exitStatus, 1);
}

TEST(OpenController, UnreadableManufacturingPageStillOpens) {
    EmulatedMachine machine(OneAdapter(R"(, "faults": [{"function": 4, "pageType": 9, "pageNumber": 10, "iocStatus": "0x0022"}])"));
    const auto r = machine.Run({"0", "display"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out.find("PI Supported"), std::string::npos);
    EXPECT_NE(r.out.find("  RAID Support                            : Yes\n"), std::string::npos);
}

TEST(OpenController, RaidCommandsNeedARaidLevelInTheFirmware) {
    EmulatedMachine machine(OneAdapter(kHotSparesOnly));
    const auto status = machine.Run({"0", "status"});
    EXPECT_EQ(status.out, kBanner + "QUILLARC: The STATUS command is not supported by the firmware currently loaded on "
                                    "controller 0.\n");
    EXPECT_EQ(status.exitStatus, 1);
    const auto display = machine.Run({"0", "display"});
    EXPECT_EQ(display.exitStatus, 0);
    EXPECT_NE(display.out.find("  RAID Support                            : No\n"), std::string::npos);
}

TEST(OpenController, InitiatorOnlyAdapterOfTheDefaultMachine) {
    EmulatedMachine machine;
    const auto r = machine.Run({"1", "STATUS"});
    EXPECT_EQ(r.out, kBanner + "QUILLARC: The STATUS command is not supported by the firmware currently loaded on "
                               "controller 1.\n");
    EXPECT_EQ(r.exitStatus, 1);
}

}  // namespace
