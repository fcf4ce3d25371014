// LIST through the real binary against emulated adapters.
#include <gtest/gtest.h>

#include <chrono>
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

// A controller in FAULT: the Linux program, whose driver shows no
// controller state, only learns that it does not answer; the UEFI and DOS
// programs read FAULT and its code from the controller's registers.
std::string DownLine(int index) {
    const std::string at = "QUILLARC: Controller at index " + std::to_string(index);
    return testsupport::ForProgram(at + " is not responding (it may be in FAULT state or resetting)!\n",
                                   {{"direct", at + " is in FAULT state, fault code 2622h!\n"}});
}

std::string Faulted(int ioc, int bus, const std::string& deviceId = "0x0C41") {
    return "{\"iocNumber\": " + std::to_string(ioc) +
           ", \"node\": \"/dev/qvs3ctl\", \"iocState\": \"FAULT\", \"faultCode\": \"0x2622\", "
           "\"pci\": {\"deviceId\": \"" + deviceId + "\", \"subsystemVendorId\": \"0xF0C1\", "
           "\"subsystemDeviceId\": \"0x3201\", \"bus\": " + std::to_string(bus) + "}}";
}

// A controller in FAULT never answers; it must not hide the healthy one
// found before it. It is still listed, with its state, and only opening it
// fails.
TEST(List, FaultedLastAdapterHidesNothing) {
    EmulatedMachine machine(Topology(Adapter(0, "0x0C21", 3, 0, 0, "0x3101") + "," + Faulted(1, 5)));
    const std::vector<testsupport::EnvChange> quick = {{"QUILLARC_EMU_TIME_SCALE", "0"}};

    const auto list = machine.Run({"list"}, "", quick);
    EXPECT_EQ(list.out, kBanner + kHeader +
                            "   0     QV3216       f0c1h   c21h    00h:03h:00h:00h      f0c1h   3101h \n" + kHeader +
                            "   1     QV3416       f0c1h   c41h    00h:05h:00h:00h      f0c1h   3201h \n" +
                            DownLine(1));
    // Listed, but not read: the list is not all a script may take as true.
    EXPECT_EQ(list.exitStatus, 1);

    const auto healthy = machine.Run({"0", "display"}, "", quick);
    EXPECT_EQ(healthy.exitStatus, 0);
    EXPECT_NE(healthy.out.find("QUILLARC: Command DISPLAY Completed Successfully.\n"), std::string::npos);

    const auto broken = machine.Run({"1", "display"}, "", quick);
    EXPECT_EQ(broken.out, kBanner + DownLine(1) + "QUILLARC: No Controller Found at index 1.\n");
    EXPECT_EQ(broken.exitStatus, 1);
}

// Each request to a controller in FAULT would wait out its timeout (10
// seconds through the driver): once one went unanswered, nothing more is
// asked of it in that run. With the time scaled to a fifth, LIST and STATUS
// beside a healthy controller stay well under two timeouts. (The UEFI and
// DOS programs read the state before they wait, and their waits run on the
// emulated controller's clock.)
TEST(List, FaultedControllerCostsAtMostOneTimeoutPerRun) {
    // One device ID: the DOS program's PCI BIOS finds controllers by ID.
    EmulatedMachine machine(Topology(Faulted(0, 3, "0x0C21") + "," + Adapter(1, "0x0C21", 5, 0, 0, "0x3101")));
    const double scale = 0.2;
    const double twoTimeouts = 2 * 10 * scale;
    struct Case {
        std::vector<std::string> args;
        std::string says;
        int exitStatus;
    };
    const Case cases[] = {
        {{"list"}, DownLine(0), 1},
        {{"0", "status"}, DownLine(0) + "QUILLARC: No Controller Found at index 0.\n", 1},
        {{"1", "status"}, "QUILLARC: Command STATUS Completed Successfully.\n", 0},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const auto r = machine.Run(c.args, "", {{"QUILLARC_EMU_TIME_SCALE", std::to_string(scale)}});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, twoTimeouts) << c.args.back();
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.exitStatus, c.exitStatus) << r.out;
    }
}

// However controller 0 is sick, it must not hide controller 1: every
// program lists both, in the same order, says what is known of the sick one
// (down with its state, or unreadable), and opens the healthy one. The sick
// one's commands fail saying it could not be read, never that it is not
// there. A row's `says` is empty where the program meets nothing wrong (the
// Linux program has no message unit to be slow, nor IOC Init to refuse).
struct SickController {
    const char* name;
    std::string attributes;  // added to controller 0's topology entry
    std::string says;        // the line after its row, "" for none
};

std::string Unreadable() { return "QUILLARC: Couldn't get controller information for index 0!\n"; }

// The Linux program only learns that a request went unanswered.
std::string NotResponding() {
    return "QUILLARC: Controller at index 0 is not responding (it may be in FAULT state or resetting)!\n";
}

std::vector<SickController> SickControllers() {
    return {
        {"HeldInReset", R"("iocState": "RESET")",
         testsupport::ForProgram(NotResponding(), {{"direct", "QUILLARC: Controller at index 0 is held in RESET state!\n"}})},
        {"SlowToTakeDoorbellWords", R"("doorbellAckPolls": 5000)", testsupport::ForProgram("", {{"direct", Unreadable()}})},
        {"IocFactsRefused", R"("faults": [{"function": 3, "iocStatus": "0x0004"}])", Unreadable()},
        {"IocFactsUnanswered", R"("faults": [{"function": 3, "noReply": true}])",
         testsupport::ForProgram(NotResponding(), {{"direct", Unreadable()}})},
        {"IocInitRefused", R"("faults": [{"function": 2, "iocStatus": "0x0004"}])",
         testsupport::ForProgram("", {{"direct", Unreadable()}})},
        {"DeviceScanRefused", R"("faults": [{"function": 4, "extPageType": 18, "iocStatus": "0x0004"}])", Unreadable()},
    };
}

std::string SickFirst(const std::string& attributes) {
    std::string sick = Adapter(0, "0x0C21", 3, 0, 0, "0x3101");
    sick.insert(sick.size() - 1, ", " + attributes);
    return Topology(sick + "," + Adapter(1, "0x0C41", 5, 0, 0, "0x3201"));
}

TEST(List, NoSickControllerHidesTheHealthyOne) {
    const std::vector<testsupport::EnvChange> quick = {{"QUILLARC_EMU_TIME_SCALE", "0"}};
    for (const SickController& c : SickControllers()) {
        SCOPED_TRACE(c.name);
        EmulatedMachine machine(SickFirst(c.attributes));

        const auto list = machine.Run({"list"}, "", quick);
        EXPECT_EQ(list.out, kBanner + kHeader +
                                "   0     QV3216       f0c1h   c21h    00h:03h:00h:00h      f0c1h   3101h \n" +
                                c.says + kHeader +
                                "   1     QV3416       f0c1h   c41h    00h:05h:00h:00h      f0c1h   3201h \n" +
                                (c.says.empty() ? kDone : ""));
        EXPECT_EQ(list.exitStatus, c.says.empty() ? 0 : 1);

        const auto healthy = machine.Run({"1", "display"}, "", quick);
        EXPECT_EQ(healthy.exitStatus, 0) << healthy.out;
        EXPECT_NE(healthy.out.find("QUILLARC: Command DISPLAY Completed Successfully.\n"), std::string::npos);

        if (c.says.empty()) continue;
        // Opening says why, as LIST did, in the words opening uses.
        const std::string why = c.says == Unreadable() ? "QUILLARC: Couldn't get controller information!\n" : c.says;
        const auto sick = machine.Run({"0", "display"}, "", quick);
        EXPECT_EQ(sick.out, kBanner + why + "QUILLARC: No Controller Found at index 0.\n");
        EXPECT_EQ(sick.exitStatus, 1);
    }
}

}  // namespace
