// Every emulated drive's identity, decoded by tools nobody here wrote:
// sg3_utils for INQUIRY and VPD pages, hdparm for ATA IDENTIFY. They must
// decode cleanly and agree with the topology.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>

#include "emu/layouts/wire.h"
#include "tests/support/run_program.h"
#include "tests/unit/emu/emu_test_util.h"

namespace {

using namespace emu;
using namespace emutest;

// Only execute permission at this exact path is checked, so a tool installed elsewhere on PATH
// counts as absent and the fixture skips.
bool Installed(const char* tool) { return access(tool, X_OK) == 0; }

// Writes each byte as two hex digits, sixteen to a line, which is the text the decoders read with
// --inhex. For 18 bytes, the first line holds 16 bytes and ends in a newline; the second holds 2
// bytes, each followed by a space, and then a final newline is added.
std::string HexDump(const Bytes& b) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", b[i]);
        s += buf;
        s += (i % 16 == 15) ? "\n" : " ";
    }
    return s + "\n";
}

// Shared by both tests: SetUp skips when any decoder is missing, and otherwise gives each test a
// fresh directory under /tmp for decoder input.
class Decoders : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed("/usr/bin/sg_inq") || !Installed("/usr/bin/sg_vpd") || !Installed("/usr/sbin/hdparm"))
            GTEST_SKIP() << "sg3-utils and hdparm are needed";
        // mkdtemp rewrites the X's in place, so the pattern has to be a writable array rather than
        // a string literal.
        char pattern[] = "/tmp/quillarc-emu-decode-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    // Runs `tool` on `data` written as hex; expects a clean exit.
    std::string Decode(const std::string& command, const std::string& text, const std::string& what) {
        // Every decode overwrites the same input file, so decodes must run one after another.
        std::string file = dir_ + "/in.hex";
        // The temporary stream is flushed and closed at the end of this statement, before the tool
        // reads the file.
        std::ofstream(file) << text;
        // The file name is appended to the shell command, so it becomes either the tool's last
        // argument or, after a trailing "<" as in the hdparm call, its standard input.
        auto r = testsupport::RunProgram({"/bin/sh", "-c", command + " " + file});
        // Any stderr text fails the check as well, so a decoder's complaints about malformed data
        // are caught even when it exits with 0.
        EXPECT_EQ(r.exitStatus, 0) << what << ": " << r.err;
        EXPECT_EQ(r.err, "") << what;
        return r.out;
    }
    // Drives that are physical disks of a RAID volume on this adapter are addressed with a
    // different function code than other devices. Byte 12 of the reply frame must be 0, and
    // whatever data-in came back is returned.
    Bytes Ask(Emulator& e, size_t adapter, const Device& d, const Bytes& cdb, uint32_t length = 255) {
        bool member = FindPhysDiskByHandle(e.model().adapters[adapter], d.handle) != nullptr;
        Request r;
        r.frame = ScsiFrame(member ? 0x16 : 0x00, d.handle, cdb, length);
        // The capacity matches the CDB's allocation length, so the reply can hold all that the
        // command asks for.
        r.dataInCapacity = length;
        Reply rep = e.Issue(adapter, r);
        EXPECT_EQ(rep.frame[12], 0) << d.handle;
        return rep.dataIn;
    }
    std::string dir_;
};

TEST_F(Decoders, ScsiIdentityDecodesAndAgreesWithTheTopology) {
    auto e = Emulator::FromDefaultTopology();
    for (size_t ai = 0; ai < e->model().adapters.size(); ++ai) {
        for (const Device& d : e->model().adapters[ai].devices) {
            std::string what = "adapter " + std::to_string(ai) + " handle " + std::to_string(d.handle);
            // This is a standard INQUIRY with an allocation length of 255 in byte 4.
            std::string inq = Decode("sg_inq --inhex", HexDump(Ask(*e, ai, d, {0x12, 0, 0, 0, 0xFF, 0})), what);
            EXPECT_NE(inq.find("Vendor identification: " + d.vendor), std::string::npos) << what << inq;
            EXPECT_NE(inq.find("Product identification: " + d.product), std::string::npos) << what << inq;
            EXPECT_NE(inq.find("Product revision level: " + d.revision), std::string::npos) << what << inq;
            // Enclosure processors are tested first, so a device flagged both as an enclosure
            // processor and as zoned is expected to read as enclosure services.
            const char* type = d.enclosureProcessor ? "enclosure services" : d.zoned ? "zoned" : "disk";
            EXPECT_NE(inq.find(type), std::string::npos) << what << inq;

            // With the EVPD bit set, page 0x80 is the unit serial number page.
            std::string serial = Decode("sg_vpd --inhex", HexDump(Ask(*e, ai, d, {0x12, 1, 0x80, 0, 0xFF, 0})), what);
            std::string unitSerial = d.unitSerial.empty() ? d.serial : d.unitSerial;
            const bool sata = d.protocol == Protocol::Sata && !d.enclosureProcessor;
            // For SATA drives the serial comes from the 20-character IDENTIFY field,
            // right-justified, so an 8-character serial is expected with 12 leading spaces. A
            // serial longer than 20 would make std::string throw length_error.
            if (sata) unitSerial = std::string(20 - d.serial.size(), ' ') + d.serial;  // the IDENTIFY field
            EXPECT_NE(serial.find("Unit serial number: " + unitSerial), std::string::npos) << what << serial;

            // Page 0x83 is device identification; the SAS address identifies the target port.
            std::string ids = Decode("sg_vpd --inhex", HexDump(Ask(*e, ai, d, {0x12, 1, 0x83, 0, 0xFF, 0})), what);
            char hex[40];
            // The padding gives 16 hex digits, so an address of 1 prints as 0x0000000000000001, as
            // the decoder shows it.
            std::snprintf(hex, sizeof hex, "0x%016" PRIx64, d.sasAddress);
            EXPECT_NE(ids.find(hex), std::string::npos) << what << ids;  // target port
            EXPECT_NE(ids.find("vendor id: " + d.vendor), std::string::npos) << what << ids;
            if (!d.enclosureProcessor && d.designator == "NAA") {
                std::snprintf(hex, sizeof hex, "0x%016" PRIx64, d.wwn);
                EXPECT_NE(ids.find(hex), std::string::npos) << what << ids;
            }
            if (d.designator == "EUI64") {
                EXPECT_NE(ids.find("EUI-64"), std::string::npos) << what << ids;
            }
            // Enclosure processors stop here; the pages after this one apply to drives only.
            if (d.enclosureProcessor) continue;

            if (sata) {
                // Page 0x89 carries the 512-byte IDENTIFY data, which does not fit in 255 bytes.
                // The two-byte allocation length 0x02,0x40 asks for 576 bytes, and the capacity
                // passed matches it.
                std::string ata = Decode("sg_vpd --inhex", HexDump(Ask(*e, ai, d, {0x12, 1, 0x89, 0x02, 0x40, 0}, 0x240)), what);
                EXPECT_NE(ata.find("SAT Vendor identification: QVS"), std::string::npos) << what << ata;
                EXPECT_NE(ata.find(d.ataModel), std::string::npos) << what << ata;
            }
            if (d.zoned) {
                // Page 0xB6 holds the zoned block device characteristics and is asked of zoned
                // devices only.
                std::string zbd = Decode("sg_vpd --inhex", HexDump(Ask(*e, ai, d, {0x12, 1, 0xB6, 0, 0xFF, 0})), what);
                EXPECT_NE(zbd.find("Zoned block device characteristics"), std::string::npos) << what << zbd;
                EXPECT_NE(zbd.find("Maximum number of open sequential write required zones: 128"), std::string::npos)
                    << what << zbd;
            }

            // Page 0xB1 holds block device characteristics: SSDs must read as non-rotating, other
            // drives as their topology rotation rate.
            std::string b1 = Decode("sg_vpd --inhex", HexDump(Ask(*e, ai, d, {0x12, 1, 0xB1, 0, 0xFF, 0})), what);
            std::string rate = d.medium == Medium::Ssd ? "Non-rotating medium"
                                                       : "Nominal rotation rate: " + std::to_string(d.rotationRate) + " rpm";
            EXPECT_NE(b1.find(rate), std::string::npos) << what << b1;
        }
    }
}

// Re-encodes each SATA drive's IDENTIFY data as the text that hdparm --Istdin reads, then compares
// the decoded fields with the topology record.
TEST_F(Decoders, AtaIdentifyDecodesAndAgreesWithTheTopology) {
    auto e = Emulator::FromDefaultTopology();
    int sataDrives = 0;
    for (size_t ai = 0; ai < e->model().adapters.size(); ++ai) {
        for (const Device& d : e->model().adapters[ai].devices) {
            if (d.protocol != Protocol::Sata || d.enclosureProcessor) continue;
            ++sataDrives;
            Request r;
            r.frame = SataIdentifyFrame(d.handle, 512);
            r.dataInCapacity = 512;
            Reply rep = e->Issue(ai, r);
            ASSERT_EQ(rep.dataIn.size(), 512u);
            std::string words;
            // Prints the 256 words at byte offsets w*2, eight to a line: word 7 ends the first
            // line and word 8 begins the second.
            for (int w = 0; w < 256; ++w) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "%04x%c", Get16(rep.dataIn, w * 2), w % 8 == 7 ? '\n' : ' ');
                words += buf;
            }
            std::string what = "handle " + std::to_string(d.handle);
            std::string out = Decode("hdparm --Istdin <", words, what);
            EXPECT_NE(out.find("Model Number:       " + d.ataModel), std::string::npos) << what << out;
            EXPECT_NE(out.find("Serial Number:      " + d.serial), std::string::npos) << what << out;
            EXPECT_NE(out.find("Firmware Revision:  " + d.ataFirmware), std::string::npos) << what << out;
            EXPECT_NE(out.find("LBA48  user addressable sectors:  " + std::to_string(d.blocks)), std::string::npos)
                << what << out;
            std::string rate = d.medium == Medium::Ssd ? "Solid State Device" : "Rotation Rate: " + std::to_string(d.rotationRate);
            EXPECT_NE(out.find(rate), std::string::npos) << what << out;
            // The output must not mention a checksum at all, so any complaint about the IDENTIFY
            // integrity word fails the test.
            EXPECT_EQ(out.find("checksum"), std::string::npos) << what << out;
            EXPECT_NE(out.find("Transport:          Serial, ATA8-AST"), std::string::npos) << what << out;
            EXPECT_NE(out.find("Current = 16"), std::string::npos) << what << out;  // multiple-sector setting
        }
    }
    // A floor on the SATA count keeps the test from passing vacuously if the topology lost its
    // SATA drives.
    EXPECT_GE(sataDrives, 5);
}

}  // namespace
