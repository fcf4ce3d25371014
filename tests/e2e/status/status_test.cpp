// STATUS through the real binary.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;

const std::string kBanner = testsupport::kBanner;
const std::string kDone = "QUILLARC: Command STATUS Completed Successfully.\nQUILLARC: Utility Completed Successfully.\n";

// Volumes given as JSON objects, each on two member disks of its own.
// adapterExtra: further adapter fields, each followed by a comma.
std::string Machine(const std::vector<std::string>& volumes, const std::string& adapterExtra = "") {
    std::string devices, disks, list;
    for (size_t v = 0; v < volumes.size(); ++v) {
        for (int m = 0; m < 2; ++m) {
            const int n = static_cast<int>(v) * 2 + m;
            devices += std::string(n ? "," : "") + "{\"handle\": " + std::to_string(20 + n) +
                       ", \"enclosure\": 1, \"slot\": " + std::to_string(n) + ", \"phy\": " + std::to_string(n) +
                       ", \"blocks\": 2097152}";
            disks += std::string(n ? "," : "") + "{\"number\": " + std::to_string(n) + ", \"handle\": " +
                     std::to_string(20 + n) + ", \"state\": \"OPTIMAL\"}";
        }
        std::string members = "[{\"physDisk\": " + std::to_string(v * 2) + ", \"map\": 1}, {\"physDisk\": " +
                               std::to_string(v * 2 + 1) + ", \"map\": 2}]";
        std::string volume = volumes[v];
        volume.insert(volume.size() - 1, ", \"members\": " + members);
        list += std::string(v ? "," : "") + volume;
    }
    // No PI on this adapter: manufacturing page 10 all zero.
    return R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
               "pci": {"deviceId": "0x0C20", "bus": 3}, )" + adapterExtra + R"(
               "pageImages": [{"type": 9, "number": 10, "current": "001a0a09)" + std::string(200, '0') + R"("}],
               "enclosures": [{"handle": 1, "slots": 8, "firstSlot": 0}],
               "devices": [)" + devices + "], \"physDisks\": [" + disks + "], \"volumes\": [" + list + "]}]}";
}

// STATUS of degraded RAID1 volume 300 while it resynchronises.
std::string ResyncOfVolume300(const std::string& sectors, const std::string& remaining, const std::string& percent) {
    return kBanner +
           "Background command progress status for controller 0...\n"
           "IR Volume 1\n"
           "  Volume ID                               : 300\n"
           "  Current operation                       : Synchronize\n"
           "  Volume status                           : Enabled\n"
           "  Volume state                            : Degraded\n"
           "  Volume wwid                             : 600a0c1000000300\n"
           "  Physical disk I/Os                      : Not quiesced\n"
           "  Volume size (in sectors)                : " + sectors + "\n"
           "  Number of remaining sectors             : " + remaining + "\n"
           "  Percentage complete                     : " + testsupport::PercentComplete(percent) + "\n" + kDone;
}

TEST(Status, ProgressOfARunningResync) {
    EmulatedMachine machine(Machine({R"({"handle": 300, "type": "RAID1", "state": "DEGRADED", "statusFlags": "0x90001",
        "wwid": "0x600A0C1000000300", "operation": {"kind": 1, "totalBlocks": 1000, "remainingBlocks": 250}})"}));
    const auto r = machine.Run({"0", "status"});
    EXPECT_EQ(r.out, ResyncOfVolume300("1000", "250", "75.00%"));
    EXPECT_EQ(r.exitStatus, 0);
}

TEST(Status, BadIndicatorStopsThePrintingAndFails) {
    EmulatedMachine machine(Machine({
        R"({"handle": 300, "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x80001", "wwid": "0x600A0C1000000300"})",
        R"({"handle": 301, "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x1", "wwid": "0x600A0C1000000301"})"}));
    const auto r = machine.Run({"0", "status"});
    EXPECT_EQ(r.out, kBanner +
                         "Background command progress status for controller 0...\n"
                         "IR Volume 1\n"
                         "  Volume ID                               : 300\n"
                         "  Current operation                       : Consistency Check\n"
                         "  Volume status                           : Enabled\n"
                         "  Volume state                            : Optimal\n"
                         "  Volume wwid                             : 600a0c1000000300\n"
                         "  Physical disk I/Os                      : Not quiesced\n"
                         "QUILLARC: bad indicator data received from controller! total blocks = 0\n"
                         "QUILLARC: Error executing command STATUS.\n");
    EXPECT_EQ(r.exitStatus, 1);
}

// Both a resynchronisation and a consistency check flagged: the resync is
// named. A volume whose page 1 cannot be read has WWID 0 and no wwid line.
TEST(Status, ResyncNamedFirstAndNoWwidLine) {
    EmulatedMachine machine(Machine(
        {R"({"handle": 300, "type": "RAID1", "state": "DEGRADED", "statusFlags": "0x90001",
             "operation": {"kind": 1, "totalBlocks": 800, "remainingBlocks": 600}})"},
        R"("faults": [{"function": 4, "pageType": 8, "pageNumber": 1, "iocStatus": "0x0022"}],)"));
    const auto r = machine.Run({"0", "status"});
    EXPECT_EQ(r.out, kBanner +
                         "Background command progress status for controller 0...\n"
                         "IR Volume 1\n"
                         "  Volume ID                               : 300\n"
                         "  Current operation                       : Synchronize\n"
                         "  Volume status                           : Enabled\n"
                         "  Volume state                            : Degraded\n"
                         "  Physical disk I/Os                      : Not quiesced\n"
                         "  Volume size (in sectors)                : 800\n"
                         "  Number of remaining sectors             : 600\n"
                         "  Percentage complete                     : " + testsupport::PercentComplete("25.00%") + "\n" + kDone);
    EXPECT_EQ(r.exitStatus, 0);
}

// A controller that answers a read only when the next request comes, and
// takes a moment over each Doorbell word. The Linux driver waits for that
// reply; the direct programs give up on it, and every later request still
// gets its own answer. The scan's read of volume page 1 (when the controller
// is opened) is read again by STATUS, which prints it all; a volume whose
// own read went unanswered ends the report with the reason.
TEST(Status, LateRepliesAnswerOnlyTheirOwnRequest) {
    const std::string resync = ResyncOfVolume300("800", "600", "25.00%");
    const struct {
        const char* late;  // the fault rule's selectors
        std::string direct;
        int directExit;
    } cases[] = {
        {R"("function": 4, "pageType": 8, "pageNumber": 1, "action": 1)", resync, 0},
        {R"("function": 21, "action": 1)",
         kBanner + "Background command progress status for controller 0...\n"
                   "QUILLARC(0): failure getting Raid Volume Info for Volume Index=0; QVSLIB Status = <status> \n"
                   "QUILLARC: Error executing command STATUS.\n",
         1},
    };
    for (const auto& c : cases) {
        EmulatedMachine machine(Machine(
            {R"({"handle": 300, "type": "RAID1", "state": "DEGRADED", "statusFlags": "0x90001",
                 "wwid": "0x600A0C1000000300", "operation": {"kind": 1, "totalBlocks": 800, "remainingBlocks": 600}})"},
            R"("doorbellAckPolls": 2, "faults": [{)" + std::string(c.late) + R"(, "count": 1, "lateReply": 0}],)"));
        const auto r = machine.Run({"0", "status"});
        // Which status the library gives a request it stopped waiting for
        // is the transport's; that the line names one is what counts.
        const std::string out = std::regex_replace(r.out, std::regex("QVSLIB Status = 0x[0-9a-f]{8}"),
                                                   "QVSLIB Status = <status>");
        EXPECT_EQ(out, testsupport::ForProgram(resync, {{"direct", c.direct}})) << c.late;
        EXPECT_EQ(r.exitStatus, testsupport::ProgramUnderTest() == "linux" ? 0 : c.directExit) << c.late;
    }
}

TEST(Status, TooManyArguments) {
    EmulatedMachine machine;
    const auto r = machine.Run({"0", "status", "now"});
    EXPECT_EQ(r.out, kBanner + "QUILLARC: too many command arguments!\n"
                               "  quillarc <controller #> STATUS\n    where <controller #> is:\n"
                               "      Number between 0 and 255\n"
                               "QUILLARC: Error executing command STATUS.\n");
    EXPECT_EQ(r.exitStatus, 1);
}

}  // namespace
