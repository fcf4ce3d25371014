// The whole DISPLAY report of a small machine: a RAID1 on 2:0 and 2:1, a
// plain disk on 2:4, a hot spare on 2:7 and the enclosure's processor behind
// an expander.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;
using testsupport::ReadFile;

const std::string kRule = "------------------------------------------------------------------------\n";

// Each section heading is its title between two rules. The report closes with one more rule after
// the enclosure section.
std::string Section(const std::string& title) { return kRule + title + "\n" + kRule; }

// The sections come in this order: controller, IR volumes, physical devices under "Initiator at ID
// #0", then enclosures, closed by a lone rule. Fixed-width fields keep their trailing blanks, such
// as Manufacturer "KESTRAN " and the 16-character model. The enclosure processor's block has no PI
// Supported or Size line, shows GUID N/A, and ends with "Device Type" where the disks have "Drive
// Type". The volume name's '%' must come out literally.
const std::string kReport =
    Section("Controller information") +
    "  Controller type                         : QV3208\n"
    "  PI Supported                            : Yes\n"
    "  PI Mixing                               : Disabled\n"
    "  BIOS version                            : 8.34.17.00\n"
    "  Firmware version                        : 14.00.00.00\n"
    "  Channel description                     : 1 Serial Attached SCSI\n"
    "  Initiator ID                            : 0\n"
    "  Maximum physical devices                : 1023\n"
    "  Concurrent commands supported           : 3072\n"
    "  Slot                                    : Unknown\n"
    "  Segment                                 : 0\n"
    "  Bus                                     : 18\n"
    "  Device                                  : 0\n"
    "  Function                                : 0\n"
    "  RAID Support                            : Yes\n" +
    Section("IR Volume information") +
    "IR volume 1\n"
    "  Volume ID                               : 300\n"
    "  PI Supported                            : No\n"
    "  Volume Name                             : 100%dd\n"
    "  Status of volume                        : Okay (OKY)\n"
    "  Volume wwid                             : 600a0c1000000300\n"
    "  RAID level                              : RAID1\n"
    "  Size (in MB)                            : 1024\n"
    "  Boot                                    : Primary\n"
    "  Physical hard disks                     :\n"
    "  PHY[0] Enclosure#/Slot#                 : 2:0\n"
    "  PHY[1] Enclosure#/Slot#                 : 2:1\n" +
    Section("Physical device information") +
    "Initiator at ID #0\n"
    "\nDevice is a Hard disk\n"
    "  Enclosure #                             : 2\n"
    "  Slot #                                  : 0\n"
    "  PI Supported                            : No\n"
    "  SAS Address                             : 5000c50-0-1234-5678\n"
    "  State                                   : Optimal (OPT)\n"
    "  Size (in MB)/(in sectors)               : 1023/2097151\n"
    "  Manufacturer                            : KESTRAN \n"
    "  Model Number                            : KH1200-10K      \n"
    "  Firmware Revision                       : K204\n"
    "  Serial No                               : S1Z2ABC\n"
    "  Unit Serial No(VPD)                     : S1Z2-ABC\n"
    "  GUID                                    : 5000c500aaaa0001\n"
    "  Protocol                                : SAS\n"
    "  Drive Type                              : SAS_HDD\n"
    "\nDevice is a Hard disk\n"
    "  Enclosure #                             : 2\n"
    "  Slot #                                  : 1\n"
    "  PI Supported                            : No\n"
    "  SAS Address                             : 5000c50-0-1234-5679\n"
    "  State                                   : Optimal (OPT)\n"
    "  Size (in MB)/(in sectors)               : 1023/2097151\n"
    "  Manufacturer                            : KESTRAN \n"
    "  Model Number                            : KH1200-10K      \n"
    "  Firmware Revision                       : K204\n"
    "  Serial No                               : KS000012\n"
    "  Unit Serial No(VPD)                     : KS000012\n"
    "  GUID                                    : 5000c500aaaa0002\n"
    "  Protocol                                : SAS\n"
    "  Drive Type                              : SAS_HDD\n"
    "\nDevice is a Hard disk\n"
    "  Enclosure #                             : 2\n"
    "  Slot #                                  : 4\n"
    "  PI Supported                            : No\n"
    "  SAS Address                             : 5000c50-0-1234-567c\n"
    "  State                                   : Ready (RDY)\n"
    "  Size (in MB)/(in sectors)               : 2047/4194303\n"
    "  Manufacturer                            : KESTRAN \n"
    "  Model Number                            : KH2000          \n"
    "  Firmware Revision                       : K205\n"
    "  Serial No                               : KS000015\n"
    "  Unit Serial No(VPD)                     : KS000015\n"
    "  GUID                                    : 5000c500aaaa0005\n"
    "  Protocol                                : SAS\n"
    "  Drive Type                              : SAS_HDD\n"
    "\nDevice is a Hard disk\n"
    "  Enclosure #                             : 2\n"
    "  Slot #                                  : 7\n"
    "  PI Supported                            : No\n"
    "  SAS Address                             : 5000c50-0-1234-567f\n"
    "  State                                   : Hot Spare (HSP)\n"
    "  Size (in MB)/(in sectors)               : 1023/2097151\n"
    "  Manufacturer                            : KESTRAN \n"
    "  Model Number                            : KH1200-10K      \n"
    "  Firmware Revision                       : K204\n"
    "  Serial No                               : KS000018\n"
    "  Unit Serial No(VPD)                     : KS000018\n"
    "  GUID                                    : 5000c500aaaa0008\n"
    "  Protocol                                : SAS\n"
    "  Drive Type                              : SAS_HDD\n"
    "\nDevice is a Enclosure services device\n"
    "  Enclosure #                             : 2\n"
    "  Slot #                                  : 12\n"
    "  SAS Address                             : 500a0c1-0-0000-000a\n"
    "  State                                   : Standby (SBY)\n"
    "  Manufacturer                            : QVS     \n"
    "  Model Number                            : Bay Controller  \n"
    "  Firmware Revision                       : 0204\n"
    "  Serial No                               : QVSEP0000000A\n"
    "  Unit Serial No(VPD)                     : QVSEP0000000A\n"
    "  GUID                                    : N/A\n"
    "  Protocol                                : SAS\n"
    "  Device Type                             : Enclosure services device\n" +
    Section("Enclosure information") +
    "  Enclosure#                              : 2\n"
    "  Logical ID                              : 500a0c10:00000002\n"
    "  Numslots                                : 12\n"
    "  StartSlot                               : 0\n"
    "  Alternate Boot Slot                     : 4\n" +
    kRule;

// The console text before the report: the shared banner, then the line saying the read has started
// for controller 0.
const std::string kBannerAndStart =
    std::string(testsupport::kBanner) + "Read configuration has been initiated for controller 0\n";
// These two success lines end a successful console run. The report file never receives them.
const std::string kDone =
    "QUILLARC: Command DISPLAY Completed Successfully.\nQUILLARC: Utility Completed Successfully.\n";

class DisplayReport : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each test gets its own EmulatedMachine loaded
    // from the fixture file.
    EmulatedMachine machine_{ReadFile(DISPLAY_FIXTURES "/raid1_spare_sep.json")};
};

TEST_F(DisplayReport, ConsoleAndFileCarryTheSameReport) {
    const auto r = machine_.Run({"0", "display", "out.txt"});
    // The console carries the banner, the start line, the report and both success lines.
    EXPECT_EQ(r.out, kBannerAndStart + kReport + kDone);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    // The file carries only the report, in the text form testsupport::FileText gives.
    EXPECT_EQ(ReadFile(machine_.dir().File("out.txt")), testsupport::FileText(kReport));
}

TEST_F(DisplayReport, FruKeywordAloneOpensNoFile) {
    // The command and keyword are accepted in mixed case. QZNFRU is taken as the keyword rather
    // than a file name, so the report is unchanged and no file named QZNFRU gets content.
    const auto r = machine_.Run({"0", "Display", "QZNFRU"});
    EXPECT_EQ(r.out, kBannerAndStart + kReport + kDone);
    EXPECT_EQ(ReadFile(machine_.dir().File("QZNFRU")), "");
}

TEST_F(DisplayReport, UnopenableFileLeavesTheConsoleReport) {
    const auto r = machine_.Run({"0", "display", "no/such/dir/out.txt"});
    // The warning comes before the read-started line. The run still prints the whole report and
    // succeeds.
    EXPECT_EQ(r.out, std::string(testsupport::kBanner) +
                         "WARNING : Unable to open the specified file no/such/dir/out.txt for logging\n"
                         "Read configuration has been initiated for controller 0\n" +
                         kReport + kDone);
    // An unopenable log file does not fail the command: the exit status stays 0.
    EXPECT_EQ(r.exitStatus, 0);
}

// A report file that did not get the whole report is not taken for one.
TEST_F(DisplayReport, AFileOnAFullDiskFailsTheCommandNamingTheFile) {
    // FileOnAFullDisk gives a file name and an environment under which writing that file fails.
    // Both are passed to Run.
    const auto full = testsupport::FileOnAFullDisk();
    const std::string lost = "QUILLARC: Writing the file " + full.name + " failed; the file is incomplete.\n";
    const auto r = machine_.Run({"0", "display", full.name}, "", full.env);
    // The console still gets the whole report. The lost-file message and the command error then
    // replace the success lines.
    EXPECT_EQ(r.out, kBannerAndStart + kReport + lost + "QUILLARC: Error executing command DISPLAY.\n");
    EXPECT_EQ(r.exitStatus, 1);
    const auto json = machine_.Run({"--json", "0", "display", full.name}, "", full.env);
    // In JSON the same message appears as an error entry, without its trailing newline, and the
    // result says success is false.
    EXPECT_NE(json.out.find("{\"severity\":\"error\",\"text\":\"" + lost.substr(0, lost.size() - 1) + "\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"success\":false"), std::string::npos) << json.out;
    EXPECT_EQ(json.exitStatus, 1);
}

TEST_F(DisplayReport, WrongArgumentCountPrintsUsage) {
    // Three arguments after DISPLAY are more than the single optional file name allows. Usage is
    // printed and the command fails.
    const auto r = machine_.Run({"0", "display", "a", "b", "c"});
    EXPECT_EQ(r.out, std::string(testsupport::kBanner) +
                         "  quillarc <controller #> DISPLAY [filename]\n    where <controller #> is:\n"
                         "      Number between 0 and 255\n    and optional argument [filename] is any valid filename\n"
                         "      to store output of DISPLAY cmd. Eg.dispData.txt\n\n"
                         "QUILLARC: Error executing command DISPLAY.\n");
    EXPECT_EQ(r.exitStatus, 1);
}

}  // namespace
