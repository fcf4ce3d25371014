// DISPLAY on machines built to show one behaviour each.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;
using testsupport::ReadFile;

// Builds one device entry as JSON text. Enclosure 2 and parent 9 match the single enclosure and
// expander that Machine::Json declares. The PHY is the slot plus 4 and the serial is "SN" plus the
// handle, so Disk(12, 1) gets phy 5 and serial SN12. A non-empty `extra` is pasted before the
// closing brace and must start with a comma.
std::string Disk(int handle, int slot, const std::string& extra = "") {
    return "{\"handle\": " + std::to_string(handle) + ", \"enclosure\": 2, \"slot\": " + std::to_string(slot) +
           ", \"parent\": 9, \"phy\": " + std::to_string(slot + 4) + ", \"blocks\": 2097152, \"serial\": \"SN" +
           std::to_string(handle) + "\"" + extra + "}";
}

// Comma-joins items that are already JSON text. An empty vector gives an empty string, so an empty
// list field comes out as "[]".
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// One adapter described as JSON for EmulatedMachine. Tests fill the three lists with Disk,
// PhysDisk and Volume entries and may paste more adapter keys through adapterExtra.
struct Machine {
    std::vector<std::string> devices;
    std::vector<std::string> physDisks;
    std::vector<std::string> volumes;
    // This text is pasted just before the "devices" key, so it must end with a comma, as
    // Mfg10Image and the fault list below do.
    std::string adapterExtra;

    std::string Json() const {
        return "{\"adapters\": [{\"iocNumber\": 0, \"node\": \"/dev/qvs3ctl\", \"irFirmware\": true,"
               " \"pci\": {\"deviceId\": \"0x0C20\", \"bus\": 3},"
               " \"expanders\": [{\"handle\": 9, \"enclosure\": 2, \"phys\": 28, \"uplinkPhy\": 0, \"uplinkWidth\": 4}],"
               " \"enclosures\": [{\"handle\": 2, \"slots\": 24, \"firstSlot\": 0}]," +
               adapterExtra + " \"devices\": [" + Join(devices) + "], \"physDisks\": [" + Join(physDisks) +
               "], \"volumes\": [" + Join(volumes) + "]}]}";
    }
};

std::string PhysDisk(int number, int handle, const std::string& state, const std::string& extra = "") {
    return "{\"number\": " + std::to_string(number) + ", \"handle\": " + std::to_string(handle) + ", \"state\": \"" +
           state + "\"" + extra + "}";
}

// Member i points to physical disk number i at map position i. A volume of n members therefore
// needs PhysDisk entries numbered 0 to n-1.
std::string Volume(int handle, const std::string& type, const std::string& state, const std::string& flags,
                   int members, const std::string& extra = "") {
    std::vector<std::string> list;
    for (int i = 0; i < members; ++i) {
        list.push_back("{\"physDisk\": " + std::to_string(i) + ", \"map\": " + std::to_string(i) + "}");
    }
    return "{\"handle\": " + std::to_string(handle) + ", \"type\": \"" + type + "\", \"state\": \"" + state +
           "\", \"statusFlags\": \"" + flags + "\", \"members\": [" + Join(list) + "]" + extra + "}";
}

// A volume of `members` optimal disks on slots 0, 1, ...
Machine VolumeMachine(const std::string& type, int members, const std::string& state = "OPTIMAL",
                      const std::string& flags = "0x21") {
    // Device handles start at 11 and slots at 0, so member i is handle 11+i in slot i. The volume
    // handle is always 300.
    Machine m;
    for (int i = 0; i < members; ++i) {
        m.devices.push_back(Disk(11 + i, i));
        m.physDisks.push_back(PhysDisk(i, 11 + i, "OPTIMAL"));
    }
    m.volumes.push_back(Volume(300, type, state, flags, members));
    return m;
}

// The exit-status check does not stop the test. The output is returned either way, so the caller's
// own checks still show what was printed.
std::string Report(const Machine& m, std::vector<std::string> args = {"0", "display"}) {
    EmulatedMachine machine(m.Json());
    const auto r = machine.Run(args);
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    return r.out;
}

// Plain substring test: it says nothing about where in the report the text lies.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Manufacturing page 10 with the given flags word at offset 12.
std::string Mfg10Image(const std::string& flagsLittleEndianHex) {
    // The header takes 4 bytes (8 hex digits) and 8 zero bytes follow, which puts the flags at
    // byte 12. The flags take 4 bytes and 88 zero bytes follow, giving 4+8+4+88 = 104 bytes. The
    // entry ends in a comma, as adapterExtra needs.
    return "\"pageImages\": [{\"type\": 9, \"number\": 10, \"current\": \"001a0a09" + std::string(16, '0') +
           flagsLittleEndianHex + std::string(2 * (104 - 16), '0') + "\"}],";
}

const std::string kRule = "------------------------------------------------------------------------\n";

TEST(DisplayScenarios, NoVolumesGoesStraightToThePhysicalDevices) {
    Machine m;
    m.devices.push_back(Disk(11, 0));
    const std::string out = Report(m);
    // With no volume, the IR section is its heading alone: the rule under it is followed at once
    // by the rule that opens the physical section.
    EXPECT_TRUE(Has(out, kRule + "IR Volume information\n" + kRule + kRule + "Physical device information\n"));
}

TEST(DisplayScenarios, Raid1EWithTheRaid10MappingIsNamedByItsMemberCount) {
    Machine four = VolumeMachine("RAID1E", 4);
    // "04000000" is the word 4 in little-endian order. The RAID1E volume is named RAID10 only with
    // that word and four members. Three members, or a zero flag word, keep RAID1E.
    four.adapterExtra = Mfg10Image("04000000");
    EXPECT_TRUE(Has(Report(four), "  RAID level                              : RAID10\n"));
    Machine three = VolumeMachine("RAID1E", 3);
    three.adapterExtra = Mfg10Image("04000000");
    EXPECT_TRUE(Has(Report(three), "  RAID level                              : RAID1E\n"));
    Machine noFlag = VolumeMachine("RAID1E", 4);
    noFlag.adapterExtra = Mfg10Image("00000000");
    EXPECT_TRUE(Has(Report(noFlag), "  RAID level                              : RAID1E\n"));
}

TEST(DisplayScenarios, InactiveDegradedVolume) {
    Machine m = VolumeMachine("RAID1", 2, "DEGRADED", "0x04");
    // Replaces the volume VolumeMachine built, to add foreign and inactive fields that
    // VolumeMachine cannot pass.
    m.volumes[0] = Volume(300, "RAID1", "DEGRADED", "0x04", 2, ", \"foreign\": true, \"inactiveStatus\": 2");
    EXPECT_TRUE(Has(Report(m), "  Status of volume                        : Inactive, Degraded (DGD)\n"));
}

TEST(DisplayScenarios, OfflineMembersShowTheirReason) {
    Machine m;
    m.devices = {Disk(11, 0), Disk(12, 1)};
    m.physDisks = {PhysDisk(0, 11, "OFFLINE", ", \"offlineReason\": 3"),
                   PhysDisk(1, 12, "OFFLINE", ", \"offlineReason\": 2")};
    m.volumes = {Volume(300, "RAID1", "FAILED", "0x01", 2)};
    // Both members are offline and the volume has failed. The checks match anywhere in the report,
    // so they do not tie either state to a particular slot.
    const std::string out = Report(m);
    EXPECT_TRUE(Has(out, "  Slot #                                  : 0\n"));
    EXPECT_TRUE(Has(out, "  State                                   : Failed (FLD)\n"));
    EXPECT_TRUE(Has(out, "  State                                   : Offline Unknown (OFLU)\n"));
}

TEST(DisplayScenarios, OddBlockSizeIsAvailableWithUnknownSizeInConsoleAndFile) {
    Machine m;
    m.devices = {Disk(11, 0, ", \"blockSize\": 520, \"designator\": \"T10\", \"vendor\": \"KESTRAN\"")};
    EmulatedMachine machine(m.Json());
    const auto r = machine.Run({"0", "display", "out.txt"});
    const std::string block =
        "  State                                   : Available (AVL)\n"
        "  Size (in MB)/(in sectors)               : ???" "/???\n";
    EXPECT_TRUE(Has(r.out, block));
    // The same block must also reach the file, in the form testsupport::FileText gives it.
    EXPECT_TRUE(Has(ReadFile(machine.dir().File("out.txt")), testsupport::FileText(block)));
    // A text designator is shown without its blanks.
    EXPECT_TRUE(Has(r.out, "  GUID                                    : KESTRAN"));
    // Fails if the GUID line keeps any blank padding after the vendor text.
    EXPECT_FALSE(Has(r.out, "  GUID                                    : KESTRAN "));
}

// An ATA model of 40 characters whose last four are `tail`.
std::string AtaModel(const std::string& tail) {
    // 17 characters padded with blanks to 36, so a four-character tail gives a 40-character model.
    std::string model = "ORVELLA OH-7 1200";
    model.resize(36, ' ');
    return model + tail;
}

TEST(DisplayScenarios, FruLineForTheOemsDrives) {
    // The cases are: an OEM SAS drive named by its vendor; a plain drive; a SATA drive whose model
    // ends "QZN "; one ending "QZNX" that has a FRU part number yet must show none; and one ending
    // in lower-case "qzn " with no part number.
    const struct {
        std::string extra;
        std::string fru;  // empty: no FRU line in this drive's block
    } drives[] = {
        {", \"vendor\": \"QZN\", \"fruPartNumber\": \"01QZN7741FRU\"", "01QZN7741FRU"},
        {"", ""},
        {", \"protocol\": \"SATA\", \"ataModel\": \"" + AtaModel("QZN ") + "\", \"fruPartNumber\": \"QZN48FRU\"",
         "QZN48FRU"},
        {", \"protocol\": \"SATA\", \"ataModel\": \"" + AtaModel("QZNX") + "\", \"fruPartNumber\": \"QZN49FRU\"", ""},
        {", \"protocol\": \"SATA\", \"ataModel\": \"" + AtaModel("qzn ") + "\"", ""},
    };
    Machine m;
    for (size_t i = 0; i < std::size(drives); ++i) m.devices.push_back(Disk(11 + int(i), int(i), drives[i].extra));
    const std::string out = Report(m, {"0", "display", "out.txt", "qznfru"});
    size_t block = 0;
    for (size_t i = 0; i < std::size(drives); ++i) {
        // Searching on from the previous block keeps the slots in report order. The trailing
        // newline stops "Slot # : 1" from matching slot 10 or above.
        block = out.find("  Slot #                                  : " + std::to_string(i) + "\n", block);
        ASSERT_NE(block, std::string::npos) << i;
        const size_t firmware = out.find("  Firmware Revision", block);
        // The fields run from the slot line to the firmware line. If no firmware line follows,
        // npos minus block takes the rest of the report.
        const std::string fields = out.substr(block, firmware - block);
        if (drives[i].fru.empty()) {
            EXPECT_FALSE(Has(fields, "QZN FRU/CRU")) << i;
        } else {
            EXPECT_TRUE(Has(fields, "  QZN FRU/CRU                              : " + drives[i].fru + "\n")) << i;
        }
    }
}

TEST(DisplayScenarios, DefaultMachineShowsTheFruOfItsSasAndSataOemDrives) {
    EmulatedMachine machine;
    const auto r = machine.Run({"0", "display", "qznfru"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::string fru = "  QZN FRU/CRU                              : ";
    const size_t sas = r.out.find(fru + "01QZN7741FRU\n");
    const size_t sata = r.out.find(fru + "QZN48FRU\n");
    ASSERT_NE(sas, std::string::npos);
    ASSERT_NE(sata, std::string::npos);
    // The SAS FRU must follow some slot 4 line. The nearest slot 8 line before the SATA FRU must
    // come after the SAS FRU, which places the SATA line inside slot 8's block.
    EXPECT_NE(r.out.rfind("  Slot #                                  : 4\n", sas), std::string::npos);
    EXPECT_LT(r.out.rfind("  Slot #                                  : 8\n", sata), sata);
    EXPECT_GT(r.out.rfind("  Slot #                                  : 8\n", sata), sas);
    // No third FRU line may follow the SATA one.
    EXPECT_EQ(r.out.find(fru, sata + 1), std::string::npos);
}

TEST(DisplayScenarios, ManyDevicesShowTheFirst512WithANote) {
    Machine m;
    std::string enclosures;
    // Slot is i % 200 and enclosure is 2 + i / 200. Devices 0-199 land in enclosure 2, 200-399 in
    // 3 and 400-512 (113 devices) in 4, so every enclosure/slot pair is distinct.
    for (int i = 0; i < 513; ++i) {
        m.devices.push_back("{\"handle\": " + std::to_string(20 + i) + ", \"enclosure\": " + std::to_string(2 + i / 200) +
                            ", \"slot\": " + std::to_string(i % 200) + ", \"blocks\": 2097152}");
    }
    for (int e = 0; e < 3; ++e) {
        enclosures += std::string(e ? "," : "") + "{\"handle\": " + std::to_string(2 + e) +
                      ", \"slots\": 200, \"firstSlot\": 0}";
    }
    std::string json = m.Json();
    // Replaces everything from the "expanders" key up to the "devices" key (the expander and the
    // 24-slot enclosure) with three 200-slot enclosures. The trailing ", " keeps the JSON valid
    // before "devices".
    json.replace(json.find("\"expanders\""), json.find("\"devices\"") - json.find("\"expanders\""),
                 "\"enclosures\": [" + enclosures + "], ");
    EmulatedMachine machine(json);
    const auto r = machine.Run({"0", "display"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(Has(r.out, "NOTE : Displaying first 512 devices out of 513 devices found\n \nInitiator at ID #"));
    size_t blocks = 0;
    // Each device block opens with "\nDevice is a ", so counting those counts the devices shown.
    // Starting the next search at at+1 counts each occurrence once.
    for (size_t at = r.out.find("\nDevice is a "); at != std::string::npos; at = r.out.find("\nDevice is a ", at + 1)) {
        ++blocks;
    }
    EXPECT_EQ(blocks, 512u);
}

TEST(DisplayScenarios, InitiatorOnlyAdapterReportsToo) {
    EmulatedMachine machine;
    // Controller 1 of the default machine. Its report must say RAID is not supported and still end
    // in success.
    const auto r = machine.Run({"1", "display"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(Has(r.out, "  RAID Support                            : No\n"));
    EXPECT_TRUE(Has(r.out, "QUILLARC: Command DISPLAY Completed Successfully.\n"));
}

// A drive that did not answer its INQUIRY in whole when the controller was
// opened (the reply cut before its status) cannot be shown for what it is:
// the report leaves it out and goes on; the document for machines says it
// could not be read and fails. In every build, whatever carries the reply.
TEST(DisplayScenarios, ADriveThatCouldNotBeIdentifiedIsLeftOutOfTheReportOnly) {
    Machine m;
    m.devices = {Disk(11, 0), Disk(12, 1)};
    // The fault names handle 12 only, so the drive with serial SN11 on slot 0 is read as usual.
    m.adapterExtra = R"("faults": [{"function": 0, "handle": 12, "cdbOpcode": 18, "count": 1, "truncateReply": 8}],)";
    // The rule fires once per machine: each run has its own.
    const auto text = EmulatedMachine(m.Json()).Run({"0", "display"});
    EXPECT_EQ(text.exitStatus, 0) << text.out;
    EXPECT_TRUE(Has(text.out, "SN11")) << text.out;
    EXPECT_FALSE(Has(text.out, "SN12")) << text.out;

    // The JSON run fails with exit status 1 yet still lists the drive that could be read.
    const auto json = EmulatedMachine(m.Json()).Run({"--json", "0", "display"});
    EXPECT_EQ(json.exitStatus, 1) << json.out;
    EXPECT_TRUE(Has(json.out, "failure getting Device Info")) << json.out;
    EXPECT_TRUE(Has(json.out, "SN11")) << json.out;
}

}  // namespace
