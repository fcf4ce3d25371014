// LIST through the real binary against emulated adapters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;
using testsupport::kBanner;

const std::string kHeader =
    "\n         Adapter      Vendor  Device                       SubSys  SubSys \n"
    " Index    Type          ID      ID    Pci Address          Ven ID  Dev ID \n"
    " -----  ------------  ------  ------  -----------------    ------  ------ \n";
const std::string kDone = "QUILLARC: Utility Completed Successfully.\n";

std::string Adapter(int ioc, const std::string& deviceId, int bus, int device, int function,
                    const std::string& subsystemDevice, const std::string& node = "/dev/qvs3ctl") {
    return "{\"iocNumber\": " + std::to_string(ioc) + ", \"node\": \"" + node +
           "\", \"irFirmware\": true, \"pci\": {\"deviceId\": \"" + deviceId +
           "\", \"subsystemVendorId\": \"0xF0C1\", \"subsystemDeviceId\": \"" + subsystemDevice +
           "\", \"bus\": " + std::to_string(bus) + ", \"device\": " + std::to_string(device) +
           ", \"function\": " + std::to_string(function) + "}}";
}

std::string Topology(const std::string& adapters) { return "{\"adapters\": [" + adapters + "]}"; }

TEST(List, OneAdapter) {
    EmulatedMachine machine(Topology(Adapter(0, "0x0C20", 0x12, 0, 0, "0x3100")));
    const auto r = machine.Run({"list"});
    EXPECT_EQ(r.out, kBanner + kHeader +
                         "   0     QV3208       f0c1h   c20h    00h:12h:00h:00h      f0c1h   3100h \n" + kDone);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
}

TEST(List, HeaderBeforeEveryAdapter) {
    EmulatedMachine machine(Topology(Adapter(0, "0x0C21", 3, 0, 0, "0x3101") + "," +
                                     Adapter(1, "0x0C41", 5, 2, 1, "0x3201")));
    const auto r = machine.Run({"LiSt"});
    EXPECT_EQ(r.out, kBanner + kHeader +
                         "   0     QV3216       f0c1h   c21h    00h:03h:00h:00h      f0c1h   3101h \n" + kHeader +
                         "   1     QV3416       f0c1h   c41h    00h:05h:02h:01h      f0c1h   3201h \n" + kDone);
    EXPECT_EQ(r.exitStatus, 0);
}

TEST(List, AdapterOnALaterIocNumberIsFoundAndUnknownBoardsNamedSo) {
    EmulatedMachine machine(Topology(Adapter(5, "0x0C48", 0x81, 31, 7, "0xBEEF")));
    const auto r = machine.Run({"list"});
    EXPECT_EQ(r.out, kBanner + kHeader +
                         "   0     UNKNOWN       f0c1h   c48h    00h:81h:1fh:07h      f0c1h   beefh \n" + kDone);
    EXPECT_EQ(r.exitStatus, 0);
}

// A topology that names no device ID gets a controller the program drives,
// never one it silently passes over.
TEST(List, AdapterWithoutADeviceIdIsOneTheProgramDrives) {
    EmulatedMachine machine(Topology(R"({"node": "/dev/qvs3ctl", "pci": {"subsystemDeviceId": "0x3101", "bus": 3}})"));
    const auto r = machine.Run({"list"});
    EXPECT_EQ(r.out, kBanner + kHeader +
                         "   0     QV3216       f0c1h   c21h    00h:03h:00h:00h      f0c1h   3101h \n" + kDone);
    EXPECT_EQ(r.exitStatus, 0);
}

// Only the families the program drives are listed: an adapter of an earlier
// generation behind its own node is left out.
TEST(List, AdaptersOfOtherFamiliesAreNotListed) {
    EmulatedMachine machine(Topology(Adapter(0, "0x0A11", 1, 0, 0, "0x2000", "/dev/qvs2ctl")));
    const auto r = machine.Run({"list"});
    // Without a driver, a PCI walk that finds nothing of ours is no error.
    EXPECT_EQ(r.out, std::string(kBanner) + testsupport::ForProgram("QUILLARC: QVSLib2 Error 1\n",
                                                                    {{"direct", "QUILLARC: No Controllers Found.\n"}}));
    EXPECT_EQ(r.exitStatus, 1);
}

// A controller in FAULT never answers; it must not hide the healthy one
// found before it. It is still listed (the driver reports it), and only
// opening it fails.
TEST(List, FaultedLastAdapterHidesNothing) {
    const std::string faulted = "{\"iocNumber\": 1, \"node\": \"/dev/qvs3ctl\", \"iocState\": \"FAULT\", "
                                "\"pci\": {\"deviceId\": \"0x0C41\", \"subsystemVendorId\": \"0xF0C1\", "
                                "\"subsystemDeviceId\": \"0x3201\", \"bus\": 5}}";
    EmulatedMachine machine(Topology(Adapter(0, "0x0C21", 3, 0, 0, "0x3101") + "," + faulted));
    const std::vector<testsupport::EnvChange> quick = {{"QUILLARC_EMU_TIME_SCALE", "0"}};

    const auto list = machine.Run({"list"}, "", quick);
    if (testsupport::ProgramUnderTest() == "dos") {
        // The DOS program resets every controller it finds; one that stays
        // in FAULT ends discovery, and nothing can be opened.
        EXPECT_EQ(list.out, std::string(kBanner) + "QUILLARC: QVSLib2 Error 57\n");
        EXPECT_EQ(list.exitStatus, 1);
        return;
    }
    // Through the driver, discovery cannot read the faulted one's facts, and
    // LIST says so below its row rather than pass it off as healthy.
    EXPECT_EQ(list.out, kBanner + kHeader +
                            "   0     QV3216       f0c1h   c21h    00h:03h:00h:00h      f0c1h   3101h \n" + kHeader +
                            "   1     QV3416       f0c1h   c41h    00h:05h:00h:00h      f0c1h   3201h \n" +
                            testsupport::ForProgram("QUILLARC: Couldn't get controller information for index 1!\n",
                                                    {{"direct", ""}}) +
                            kDone);
    EXPECT_EQ(list.exitStatus, 0);

    const auto healthy = machine.Run({"0", "display"}, "", quick);
    EXPECT_EQ(healthy.exitStatus, 0);
    EXPECT_NE(healthy.out.find("QUILLARC: Command DISPLAY Completed Successfully.\n"), std::string::npos);

    const auto broken = machine.Run({"1", "display"}, "", quick);
    EXPECT_EQ(broken.out, std::string(kBanner) + "QUILLARC: Couldn't get controller information!\n"
                                    "QUILLARC: No Controller Found at index 1.\n");
    EXPECT_EQ(broken.exitStatus, 1);
}

}  // namespace
