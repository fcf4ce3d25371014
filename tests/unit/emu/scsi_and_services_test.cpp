// Drive identity through SCSI IO and passthrough, SATA IDENTIFY, the
// enclosure processor, the boot-BIOS upload and fault rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "emu/layouts/wire.h"
#include "tests/unit/emu/emu_test_util.h"

namespace {

using namespace emu;
using namespace emutest;

// Exercises the emulator's device-facing services: drive identity through SCSI IO and the member
// passthrough, SATA IDENTIFY and its SCSI translation, enclosure-processor slot control, boot-BIOS
// image upload, fault rules and controller state. Scsi builds a frame from function, handle, CDB
// and length, sets the data-in capacity to that length with a 252-byte sense buffer, and issues it
// on one adapter. Most tests drive a table of cases through the emulator's Issue method and check
// the reply: the IOC status through StatusOf, the SCSI status at frame byte 12, the moved count,
// and the data and sense bytes. Each test builds its own emulator, from the default topology or
// from JSON text, so state such as slot control and fault counts never carries over between tests.
Reply Scsi(Emulator& e, size_t adapter, uint8_t function, uint16_t handle, const Bytes& cdb, uint32_t length,
           uint8_t lun = 0) {
    Request r;
    r.frame = ScsiFrame(function, handle, cdb, length, lun);
    r.dataInCapacity = length;
    r.senseCapacity = 252;
    return e.Issue(adapter, r);
}

// INQUIRY with allocation length 0xFF, the most the one-byte field allows.
const Bytes kInquiry = {0x12, 0, 0, 0, 0xFF, 0};
const Bytes kReadCapacity10 = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// READ CAPACITY(16): service action 0x10 in byte 1 and allocation length 32 in byte 13.
const Bytes kReadCapacity16 = {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0};
// Sets the EVPD bit in byte 1 and puts the page code in byte 2.
Bytes Vpd(uint8_t page) { return {0x12, 1, page, 0, 0xFF, 0}; }

TEST(DriveIdentity, ReadCapacityTenAndSixteenAgreeAndLargeDrivesOverflowTheShortForm) {
    auto e = Emulator::FromDefaultTopology();
    struct Case {
        uint16_t handle;
        uint64_t lastLba;
        uint32_t blockLength;
    };
    const Case cases[] = {
        {24, 27344764927ULL, 512},  // 14 TB zoned drive
        {22, 976754645ULL, 4096},
        {23, 1172123567ULL, 520},
        {15, 2344225967ULL, 512},
    };
    for (const auto& c : cases) {
        Reply ten = Scsi(*e, 0, 0x00, c.handle, kReadCapacity10, 8);
        ASSERT_EQ(StatusOf(ten), 0);
        uint32_t short10 = GetBe32(ten.dataIn, 0);
        // The 10-byte form holds only 32 bits, so any last LBA above 0xFFFFFFFE reads 0xFFFFFFFF.
        // 27344764927 therefore gives 0xFFFFFFFF, while 976754645 comes back unchanged.
        EXPECT_EQ(short10, c.lastLba > 0xFFFFFFFEULL ? 0xFFFFFFFFu : static_cast<uint32_t>(c.lastLba)) << c.handle;
        EXPECT_EQ(GetBe32(ten.dataIn, 4), c.blockLength);
        Reply sixteen = Scsi(*e, 0, 0x00, c.handle, kReadCapacity16, 32);
        ASSERT_EQ(StatusOf(sixteen), 0);
        EXPECT_EQ(GetBe64(sixteen.dataIn, 0), c.lastLba);
        EXPECT_EQ(GetBe32(sixteen.dataIn, 8), c.blockLength);
    }
    // The same for a drive on the second adapter whose size needs 33 bits.
    EXPECT_EQ(GetBe32(Scsi(*e, 1, 0x00, 12, kReadCapacity10, 8).dataIn, 0), 0xFFFFFFFFu);
    // 7814037167 needs 33 bits, so only the 16-byte form carries it.
    EXPECT_EQ(GetBe64(Scsi(*e, 1, 0x00, 12, kReadCapacity16, 32).dataIn, 0), 7814037167ULL);
}

TEST(DriveIdentity, InquiryGivesUnderrunWhenTheAnswerIsShorterThanAsked) {
    auto e = Emulator::FromDefaultTopology();
    // 255 bytes are asked for and 96 come back, which is the underrun case.
    Reply r = Scsi(*e, 0, 0x00, 14, kInquiry, 255);
    EXPECT_EQ(StatusOf(r), 0x0045);
    EXPECT_EQ(r.frame[12], 0);  // GOOD
    ASSERT_EQ(r.dataIn.size(), 96u);
    // The reply frame's 32-bit count at offset 20 equals the bytes actually placed in dataIn.
    EXPECT_EQ(Get32(r.frame, 20), 96u);
    EXPECT_EQ(std::string(r.dataIn.begin() + 8, r.dataIn.begin() + 16), "KESTRAN ");
    EXPECT_EQ(r.dataIn[0], 0x00);
    EXPECT_EQ(Scsi(*e, 0, 0x00, 24, kInquiry, 255).dataIn[0], 0x14);  // host-managed zoned
    EXPECT_EQ(Scsi(*e, 0, 0x00, 10, kInquiry, 255).dataIn[0], 0x0D);  // enclosure processor
    // Exactly the length of the answer: no residual, plain success.
    EXPECT_EQ(StatusOf(Scsi(*e, 0, 0x00, 14, {0x12, 0, 0, 0, 96, 0}, 96)), 0);
    // A buffer smaller than the answer overruns.
    Request small;
    // The CDB still asks for 255 bytes, but the buffer holds only 36. The data is cut to the
    // buffer and the reply reports an overrun.
    small.frame = ScsiFrame(0x00, 14, kInquiry, 255);
    small.dataInCapacity = 36;
    Reply over = e->Issue(0, small);
    EXPECT_EQ(StatusOf(over), 0x0044);
    EXPECT_EQ(over.dataIn.size(), 36u);
}

TEST(DriveIdentity, DataPhasesReportWhatMovedAndTheResidualAsFirmwareDoes) {
    auto e = Emulator::FromDefaultTopology();
    auto sata = [](uint8_t command, uint32_t length) {
        // Byte 30 of the SATA frame is overwritten so that one builder serves both IDENTIFY (0xEC)
        // and FLUSH (0xE7).
        Bytes f = SataIdentifyFrame(19, length);
        f[30] = command;
        return f;
    };
    // Each case pairs a frame and buffer capacity with the expected IOC status and byte count.
    // Data shorter than both the frame length and the buffer gives 0x0045. Data cut by the frame
    // or the buffer gives 0x0044. An exact fit gives 0.
    const struct {
        const char* what;
        Bytes frame;
        uint32_t capacity;
        uint16_t iocStatus;
        uint32_t moved;
    } cases[] = {
        {"inquiry answer shorter than the frame", ScsiFrame(0x00, 14, kInquiry, 255), 255, 0x0045, 96},
        {"inquiry answer as long as the frame", ScsiFrame(0x00, 14, {0x12, 0, 0, 0, 96, 0}, 96), 96, 0, 96},
        {"allocation length beyond the frame", ScsiFrame(0x00, 14, kInquiry, 36), 36, 0x0044, 36},
        {"allocation length beyond the buffer", ScsiFrame(0x00, 14, kInquiry, 255), 36, 0x0044, 36},
        {"allocation length below the frame", ScsiFrame(0x00, 14, {0x12, 0, 0, 0, 36, 0}, 255), 255, 0x0045, 36},
        {"passthrough to a member, the same", ScsiFrame(0x16, 11, kInquiry, 36), 36, 0x0044, 36},
        {"refused command", ScsiFrame(0x00, 14, {0xC7, 0, 0, 0, 0, 0}, 16), 16, 0x0045, 0},
        {"identify into its own size", sata(0xEC, 512), 512, 0, 512},
        {"identify into half", sata(0xEC, 256), 256, 0x0044, 256},
        {"identify into twice its size", sata(0xEC, 1024), 1024, 0x0045, 512},
        {"flush without data", sata(0xE7, 0), 0, 0, 0},
    };
    for (const auto& c : cases) {
        Request r;
        r.frame = c.frame;
        r.dataInCapacity = c.capacity;
        r.senseCapacity = 252;
        Reply rep = e->Issue(0, r);
        EXPECT_EQ(StatusOf(rep), c.iocStatus) << c.what;
        EXPECT_EQ(rep.dataIn.size(), c.moved) << c.what;
        // Frames whose function byte is 0x1C carry the moved count at offset 44; all other frames
        // carry it at offset 20.
        EXPECT_EQ(Get32(rep.frame, c.frame[3] == 0x1C ? 44 : 20), c.moved) << c.what;
    }
}

bool Lists(const Bytes& vpd0, uint8_t page) {
    // VPD page 0 lists supported page codes from byte 4 onward. A reply of 4 bytes or fewer lists
    // nothing and returns false.
    return vpd0.size() > 4 && std::find(vpd0.begin() + 4, vpd0.end(), page) != vpd0.end();
}

TEST(DriveIdentity, ZonedDrivesDescribeTheirZonesAndReportTheWholeUnit) {
    auto e = Emulator::FromDefaultTopology();
    const struct {
        uint16_t handle;
        bool zoned;
    } drives[] = {{24, true}, {15, false}, {18, false}};
    for (const auto& d : drives) {
        EXPECT_EQ(Lists(Scsi(*e, 0, 0x00, d.handle, Vpd(0x00), 255).dataIn, 0xB6), d.zoned) << d.handle;
        Reply b6 = Scsi(*e, 0, 0x00, d.handle, Vpd(0xB6), 255);
        // Byte 12 is the SCSI status: 0 when the zoned page is answered, 2 (check condition) for
        // drives without it.
        EXPECT_EQ(b6.frame[12], d.zoned ? 0 : 2) << d.handle;
        if (d.zoned) {
            ASSERT_EQ(b6.dataIn.size(), 64u);
            EXPECT_EQ(b6.dataIn[0], 0x14);
            EXPECT_EQ(b6.dataIn[1], 0xB6);
            EXPECT_EQ(GetBe16(b6.dataIn, 2), 0x3C);
            // This is the 32-bit field at byte 16 of the zoned-characteristics page.
            EXPECT_EQ(GetBe32(b6.dataIn, 16), 128u);
        }
        // Bits 4-5 of byte 12 of the READ CAPACITY(16) data; 1 on the zoned drive and 0 on the
        // others.
        const uint8_t rcBasis = (Scsi(*e, 0, 0x00, d.handle, kReadCapacity16, 32).dataIn[12] >> 4) & 0x03;
        EXPECT_EQ(rcBasis, d.zoned ? 1 : 0) << d.handle;
    }
}

TEST(DriveIdentity, SataDrivesAnswerThroughTheTranslationAsItsStandardSays) {
    auto e = Emulator::FromDefaultTopology();
    Request id;
    id.frame = SataIdentifyFrame(18, 512);
    id.dataInCapacity = 512;
    const Bytes identify = e->Issue(0, id).dataIn;
    ASSERT_EQ(identify.size(), 512u);
    EXPECT_EQ(Get16(identify, 59 * 2), 0x0110);
    EXPECT_EQ(Get16(identify, 222 * 2) >> 12, 1);  // serial transport
    std::string serialField;
    // ATA strings are stored two characters per 16-bit word with the bytes swapped, so i^1 undoes
    // the swap over words 10-19 (bytes 20-39).
    for (int i = 20; i < 40; ++i) serialField.push_back(static_cast<char>(identify[i ^ 1]));
    EXPECT_EQ(serialField, "            OH3F0918");

    EXPECT_TRUE(Lists(Scsi(*e, 0, 0x00, 18, Vpd(0x00), 255).dataIn, 0x89));
    EXPECT_FALSE(Lists(Scsi(*e, 0, 0x00, 15, Vpd(0x00), 255).dataIn, 0x89));
    Reply ata = Scsi(*e, 0, 0x00, 18, {0x12, 1, 0x89, 0x02, 0x40, 0}, 0x240);
    // 0x23C is 60 bytes of header and FIS data plus the 512-byte IDENTIFY block. The page-length
    // field holds 0x238, which is the total minus the 4-byte header.
    ASSERT_EQ(ata.dataIn.size(), 0x23Cu);
    EXPECT_EQ(GetBe16(ata.dataIn, 2), 0x238);
    EXPECT_EQ(ata.dataIn[36], 0x34);  // signature FIS
    EXPECT_EQ(ata.dataIn[56], 0xEC);
    EXPECT_EQ(Bytes(ata.dataIn.begin() + 60, ata.dataIn.end()), identify);

    const Bytes unitSerial = Scsi(*e, 0, 0x00, 18, Vpd(0x80), 255).dataIn;
    // The unit serial page carries the same 20 characters after its 4-byte header, leading spaces
    // included.
    EXPECT_EQ(std::string(unitSerial.begin() + 4, unitSerial.end()), serialField);
    const Bytes ids = Scsi(*e, 0, 0x00, 18, Vpd(0x83), 255).dataIn;
    ASSERT_EQ(ids[5] & 0x0F, 1);  // the T10 vendor designator comes first
    // The designator's length is byte 7 and its value starts at byte 8, after the 4-byte page
    // header and the 4-byte designator header.
    const std::string t10(ids.begin() + 8, ids.begin() + 8 + ids[7]);
    EXPECT_EQ(t10, "ATA     ORVELLA OH-7 1200                       " + serialField);

    EXPECT_EQ(Scsi(*e, 0, 0x00, 18, kInquiry, 255).dataIn[6] & 0x10, 0);   // one port
    EXPECT_EQ(Scsi(*e, 0, 0x00, 15, kInquiry, 255).dataIn[6] & 0x10, 0x10);  // SAS: two
}

TEST(DriveIdentity, DefaultNamesTellCapacityAndSpeed) {
    // No product names are given, so the defaults come from block count, medium, protocol and
    // rotation rate.
    auto e = Emulator::FromTopologyText(R"({"adapters": [{"node": "/dev/qvs3ctl", "enclosures": [{"handle": 1, "slots": 8}],
        "devices": [{"handle": 9, "enclosure": 1, "slot": 0, "blocks": 3907029168, "rotationRate": 15000},
                    {"handle": 10, "enclosure": 1, "slot": 1, "blocks": 3907029168},
                    {"handle": 11, "enclosure": 1, "slot": 2, "blocks": 1875385008, "medium": "SSD"},
                    {"handle": 12, "enclosure": 1, "slot": 3, "blocks": 1875385008, "medium": "SSD", "protocol": "SATA"},
                    {"handle": 13, "enclosure": 1, "slot": 4, "blocks": 976754646, "blockSize": 4096, "protocol": "SATA"}]}]})");
    const char* names[] = {"KH2000-15K", "KH2000-7K", "KX960-SSD", "ORVELLA OS-9 SSD 960", "ORVELLA OH-7 4000"};
    const auto& devices = e->model().adapters[0].devices;
    for (size_t i = 0; i < std::size(names); ++i) {
        const Device& d = devices[i];
        // SATA drives carry their name in the ATA model field; every other drive carries it in the
        // product field.
        EXPECT_EQ(d.protocol == Protocol::Sata ? d.ataModel : d.product, names[i]) << d.handle;
    }
}

TEST(DriveIdentity, UnsupportedCommandsAnswerCheckConditionWithFixedSense) {
    auto e = Emulator::FromDefaultTopology();
    struct Case {
        const char* name;
        uint16_t handle;
        Bytes cdb;
        uint8_t asc;
    };
    const Case cases[] = {
        {"WRITE BUFFER", 14, {0x3B, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x20},
        {"VPD page 0xB2", 14, Vpd(0xB2), 0x24},
        {"page code without EVPD", 14, {0x12, 0, 0x80, 0, 0xFF, 0}, 0x24},
        {"READ CAPACITY of an enclosure processor", 10, kReadCapacity10, 0x20},
    };
    for (const auto& c : cases) {
        // Each case uses a 64-byte buffer; the expected 0x0045 below shows that none of it is
        // filled.
        Reply r = Scsi(*e, 0, 0x00, c.handle, c.cdb, 64);
        EXPECT_EQ(r.frame[12], 0x02) << c.name;
        EXPECT_EQ(r.frame[13] & 1, 1) << c.name;
        ASSERT_EQ(r.sense.size(), 18u) << c.name;
        // Fixed-format sense (0x70): the sense key is the low nibble of byte 2 (5) and the
        // additional sense code is byte 12.
        EXPECT_EQ(r.sense[0], 0x70) << c.name;
        EXPECT_EQ(r.sense[2] & 0x0F, 0x05) << c.name;
        EXPECT_EQ(r.sense[12], c.asc) << c.name;
        EXPECT_EQ(StatusOf(r), 0x0045) << c.name;  // no data moved
    }
}

TEST(DriveIdentity, Vpd83CarriesDesignatorsOfSeveralTypesAndCodeSets) {
    auto e = Emulator::FromDefaultTopology();
    struct Designator {
        uint8_t codeSet, association, type;
        Bytes value;
    };
    auto parse = [](const Bytes& page) {
        std::vector<Designator> out;
        // The walk stops at 4 plus the page length and skips any designator whose value would run
        // past the buffer. Designators of lengths 12 and 8 start at offsets 4 and 20, and the next
        // would start at 32.
        size_t end = 4 + GetBe16(page, 2);
        for (size_t at = 4; at + 4 <= end && at + 4 + page[at + 3] <= page.size(); at += 4 + page[at + 3])
            out.push_back({static_cast<uint8_t>(page[at] & 0x0F), static_cast<uint8_t>((page[at + 1] >> 4) & 3),
                           static_cast<uint8_t>(page[at + 1] & 0x0F),
                           Bytes(page.begin() + static_cast<long>(at + 4),
                                 page.begin() + static_cast<long>(at + 4 + page[at + 3]))});
        return out;
    };
    Reply r = Scsi(*e, 0, 0x00, 14, Vpd(0x83), 255);
    ASSERT_EQ(r.frame[12], 0);
    auto d = parse(r.dataIn);
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].codeSet, 2);  // ASCII vendor identification
    EXPECT_EQ(d[0].type, 1);
    EXPECT_EQ(std::string(d[0].value.begin(), d[0].value.begin() + 8), "KESTRAN ");
    EXPECT_EQ(d[1].codeSet, 1);  // binary NAA name of the logical unit
    EXPECT_EQ(d[1].type, 3);
    EXPECT_EQ(d[1].association, 0);
    EXPECT_EQ(d[1].value.size(), 8u);
    EXPECT_EQ(d[1].value[0] >> 4, 5);
    // Reads the device config page for handle 14, whose 64-bit value at offset 12 is compared with
    // the target-port designator.
    PageRead dev = ReadPage(*e, 0, 0x0F, 0, 0x12, 0x20000000 | 14);
    EXPECT_EQ(GetBe64(d[2].value, 0), Get64(dev.page, 12));  // target port = SAS address
    EXPECT_EQ(d[2].association, 1);
    EXPECT_EQ(d[3].type, 4);  // relative target port
    EXPECT_EQ(d[4].association, 2);

    auto eui = parse(Scsi(*e, 0, 0x00, 22, Vpd(0x83), 255).dataIn);
    EXPECT_EQ(eui[1].type, 2);
    auto text = parse(Scsi(*e, 0, 0x00, 23, Vpd(0x83), 255).dataIn);
    EXPECT_EQ(text[0].type, 1);
    // On this drive the binary name is not the first designator, so its association is not 0.
    EXPECT_NE(text[1].association, 0);  // only a vendor text names the unit itself
    auto volume = parse(Scsi(*e, 0, 0x00, 286, Vpd(0x83), 255).dataIn);
    EXPECT_EQ(volume[1].value.size(), 16u);
    EXPECT_EQ(volume[1].value[0] >> 4, 6);
}

TEST(DriveIdentity, RaidMembersAreReachedOnlyThroughThePassthrough) {
    auto e = Emulator::FromDefaultTopology();
    // Plain IO (function 0x00) to member handle 11 is refused with 0x0043, while the passthrough
    // (0x16) reaches it.
    EXPECT_EQ(StatusOf(Scsi(*e, 0, 0x00, 11, kInquiry, 255)), 0x0043);
    EXPECT_EQ(StatusOf(Scsi(*e, 0, 0x16, 11, kInquiry, 255)), 0x0045);
    EXPECT_EQ(StatusOf(Scsi(*e, 0, 0x16, 13, kInquiry, 255)), 0x0045);  // hot spare
    EXPECT_EQ(StatusOf(Scsi(*e, 0, 0x16, 14, kInquiry, 255)), 0x0042);  // not a physical disk
    EXPECT_EQ(StatusOf(Scsi(*e, 1, 0x16, 9, kInquiry, 255)), 0x0001);   // initiator firmware
    EXPECT_EQ(StatusOf(Scsi(*e, 0, 0x00, 0x0777, kInquiry, 255)), 0x0042);
    // The active volume answers as a disk of its size; the foreign one is not there.
    Reply vol = Scsi(*e, 0, 0x00, 286, kReadCapacity16, 32);
    // The volume's config page holds at offset 16 the same value that READ CAPACITY(16) returns as
    // the last LBA.
    PageRead page = ReadPage(*e, 0, 0x08, 0, 0, 0x10000000 | 286);
    EXPECT_EQ(GetBe64(vol.dataIn, 0), Get64(page.page, 16));
    EXPECT_EQ(StatusOf(Scsi(*e, 0, 0x00, 285, kInquiry, 255)), 0x0043);
}

TEST(DriveIdentity, SataIdentifyDescribesTheDrive) {
    auto e = Emulator::FromDefaultTopology();
    Request r;
    r.frame = SataIdentifyFrame(19, 512);
    r.dataInCapacity = 512;
    Reply rep = e->Issue(0, r);
    ASSERT_EQ(StatusOf(rep), 0);
    ASSERT_EQ(rep.dataIn.size(), 512u);
    const Bytes& id = rep.dataIn;
    std::string model;
    // The model string occupies words 27-46 (bytes 54-93), byte-swapped the same way as the
    // serial.
    for (int i = 54; i < 94; ++i) model.push_back(static_cast<char>(id[i ^ 1]));
    EXPECT_EQ(model, "ORVELLA OH-7 1200 OEM               QZN ");
    uint64_t sectors = Get64(id, 200);
    EXPECT_EQ(sectors, 2344225968ULL);
    EXPECT_EQ(Get16(id, 217 * 2), 7200);
    // Byte 511 is chosen so that all 512 bytes sum to zero modulo 256; byte 510 holds the 0xA5
    // signature that marks the checksum valid.
    uint8_t sum = 0;
    for (uint8_t b : id) sum = static_cast<uint8_t>(sum + b);
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(id[510], 0xA5);
    EXPECT_EQ(rep.frame[22], 0x50);  // status FIS: ready
    // The 256-byte buffer the FRU line uses gets the first half and an overrun.
    r.frame = SataIdentifyFrame(19, 256);
    r.dataInCapacity = 256;
    rep = e->Issue(0, r);
    EXPECT_EQ(StatusOf(rep), 0x0044);
    EXPECT_EQ(rep.dataIn.size(), 256u);
    // The capacity stays at 256, but a SAS handle is refused before any data moves.
    r.frame = SataIdentifyFrame(14, 512);  // a SAS drive
    EXPECT_EQ(StatusOf(e->Issue(0, r)), 0x0042);
}

Bytes SepFrame(uint8_t action, uint16_t enclosure, uint16_t slot, uint32_t status) {
    // Builds a 32-byte frame with function 0x18 in byte 3, the action in byte 4 (1 reads, 0 writes
    // in these tests), the slot status at offset 12, the slot at 28 and the enclosure at 30.
    Bytes f(32, 0);
    f[3] = 0x18;
    f[4] = action;
    f[5] = 1;
    Put32(f, 12, status);
    Put16(f, 28, slot);
    Put16(f, 30, enclosure);
    return f;
}

TEST(EnclosureProcessor, IdentifyIsKeptPerSlotAndWritingBackTheReadStatusClearsIt) {
    auto e = Emulator::FromDefaultTopology();
    Request read;
    read.frame = SepFrame(1, 2, 3, 0);
    Reply r = e->Issue(0, read);
    ASSERT_EQ(StatusOf(r), 0);
    // The read returns the slot's status at frame offset 20, and bit 0 is set on this slot.
    uint32_t status = Get32(r.frame, 20);
    EXPECT_EQ(status & 1, 1u);
    Request on;
    on.frame = SepFrame(0, 2, 3, status | 0x00020000);
    Reply w = e->Issue(0, on);
    EXPECT_EQ(StatusOf(w), 0);
    EXPECT_TRUE(w.changed);
    // The written value, including bit 0x00020000, is stored per slot in the enclosure's
    // slot-control map.
    EXPECT_EQ(e->model().adapters[0].enclosures[1].slotControl.at(3), status | 0x00020000);
    // A later read still returns the original status without the added bit.
    EXPECT_EQ(Get32(e->Issue(0, read).frame, 20), status);
    Request off;
    // Writing back the status as first read removes the added bit from the stored control.
    off.frame = SepFrame(0, 2, 3, status);
    e->Issue(0, off);
    EXPECT_EQ(e->model().adapters[0].enclosures[1].slotControl.at(3) & 0x00020000, 0u);
    // No enclosure processor in the controller's own enclosure; slot out of range.
    read.frame = SepFrame(1, 1, 0, 0);
    // Both an enclosure without a processor and slot 16 get 0x0007.
    EXPECT_EQ(StatusOf(e->Issue(0, read)), 0x0007);
    read.frame = SepFrame(1, 2, 16, 0);
    EXPECT_EQ(StatusOf(e->Issue(0, read)), 0x0007);
}

TEST(FirmwareUpload, BootBiosImageComesInPiecesAtAnyOffset) {
    auto e = Emulator::FromDefaultTopology();
    // Builds a 32-byte upload frame with function 0x12 in byte 3, the offset at 24 and the size at
    // 28; the buffer capacity matches the size.
    auto upload = [&](uint32_t offset, uint32_t size) {
        Request r;
        r.frame = Bytes(32, 0);
        r.frame[0] = 2;
        r.frame[3] = 0x12;
        Put32(r.frame, 24, offset);
        Put32(r.frame, 28, size);
        r.dataInCapacity = size;
        return e->Issue(0, r);
    };
    // A zero-size request moves no data and returns the image's total size at frame offset 20.
    Reply sizeOnly = upload(0, 0);
    uint32_t total = Get32(sizeOnly.frame, 20);
    EXPECT_EQ(total, 139264u);
    Bytes image;
    // 139264 bytes arrive as pieces of 65536, 65536 and 8192.
    for (uint32_t at = 0; at < total; at += 65536) {
        Reply piece = upload(at, std::min<uint32_t>(65536, total - at));
        ASSERT_EQ(StatusOf(piece), 0);
        image.insert(image.end(), piece.dataIn.begin(), piece.dataIn.end());
    }
    ASSERT_EQ(image.size(), total);
    // An expansion ROM starts with 0xAA55 and keeps the offset of its PCIR structure at 0x18.
    EXPECT_EQ(Get16(image, 0), 0xAA55);
    size_t pcir = Get16(image, 0x18);
    EXPECT_EQ(std::string(image.begin() + static_cast<long>(pcir), image.begin() + static_cast<long>(pcir) + 4), "PCIR");
    EXPECT_EQ(image[pcir + 0x14], 0);
    // The structure length depends on the revision byte at PCIR+0x0C. The version combines the
    // 16-bit field at PCIR+0x12 with the two bytes just past the structure.
    size_t length = image[pcir + 0x0C] <= 2 ? 0x18 : 0x1C;
    uint32_t version = (uint32_t{Get16(image, pcir + 0x12)} << 16) | (image[pcir + length] << 8) | image[pcir + length + 1];
    EXPECT_EQ(version, 0x08250000u);
    Reply middle = upload(1000, 16);
    EXPECT_TRUE(std::equal(middle.dataIn.begin(), middle.dataIn.end(), image.begin() + 1000));
    // An offset equal to the image size is rejected with 0x0007.
    EXPECT_EQ(StatusOf(upload(total, 16)), 0x0007);
}

TEST(FaultRules, RulesFireOnTheirRequestsAndCountDown) {
    auto e = Emulator::FromTopologyText(R"({"adapters": [{"node": "/dev/qvs3ctl",
        "pci": {"deviceId": "0x0C21"},
        "devices": [{"handle": 9, "blocks": 1000000}],
        "faults": [
          {"function": 4, "pageType": 1, "pageNumber": 6, "iocStatus": "0x0022", "iocLogInfo": "0x31120000", "count": 1},
          {"function": 0, "handle": 9, "cdbOpcode": 37, "errno": 5},
          {"function": 3, "skip": 1, "count": 1, "noReply": true},
          {"function": 4, "pageType": 0, "pageNumber": 1, "truncateReply": 8}
        ]}]})");
    Request header;
    header.frame = ConfigFrame(0, 0x01, 6, 0, 0);
    Reply first = e->Issue(0, header);
    // The first header request gets the rule's status with bit 0x8000 set, alongside the rule's
    // log info.
    EXPECT_EQ(Get16(first.frame, 14), 0x8022);
    EXPECT_EQ(Get32(first.frame, 16), 0x31120000u);
    EXPECT_EQ(StatusOf(e->Issue(0, header)), 0);  // used up

    Reply capacity = Scsi(*e, 0, 0x00, 9, kReadCapacity10, 8);
    // Opcode 37 is 0x25, READ CAPACITY(10). The rule makes the issue fail with errno 5 instead of
    // giving a reply, while INQUIRY to the same handle is unaffected.
    EXPECT_EQ(capacity.failErrno, 5);
    EXPECT_EQ(StatusOf(Scsi(*e, 0, 0x00, 9, kInquiry, 255)), 0x0045);

    Request facts;
    facts.frame = Bytes(12, 0);
    facts.frame[3] = 0x03;
    // skip 1 lets the first facts request through, count 1 drops only the second, and the third
    // gets a reply again.
    EXPECT_FALSE(e->Issue(0, facts).noReply);
    EXPECT_TRUE(e->Issue(0, facts).noReply);
    EXPECT_FALSE(e->Issue(0, facts).noReply);

    Request io1;
    io1.frame = ConfigFrame(0, 0x00, 1, 0, 0);
    // A truncateReply rule cuts the reply frame to 8 bytes.
    EXPECT_EQ(e->Issue(0, io1).frame.size(), 8u);
    // The first rule reads 1 even after two matching headers, because its count of 1 ran out after
    // the first.
    EXPECT_EQ(e->model().adapters[0].faults[0].seen, 1u);
}

TEST(IocState, FaultedControllerNeverAnswersAndReadyOneNeedsIocInit) {
    auto e = Emulator::FromTopologyText(R"({"adapters": [
        {"node": "/dev/qvs3ctl", "pci": {"deviceId": "0x0C21"}, "iocState": "FAULT"},
        {"iocNumber": 1, "node": "/dev/qvs3ctl", "pci": {"deviceId": "0x0C21"}, "iocState": "READY"}]})");
    Request facts;
    facts.frame = Bytes(12, 0);
    facts.frame[3] = 0x03;
    // The controller created in the FAULT state gives no reply even to facts.
    EXPECT_TRUE(e->Issue(0, facts).noReply);
    EXPECT_EQ(StatusOf(e->Issue(1, facts)), 0);
    Request page;
    page.frame = ConfigFrame(0, 0x01, 6, 0, 0);
    // The READY controller answers facts but refuses config pages with 0x0008 until an init
    // request succeeds.
    EXPECT_EQ(StatusOf(e->Issue(1, page)), 0x0008);
    Request init;
    init.frame = Bytes(72, 0);
    init.frame[3] = 0x02;
    Put16(init.frame, 12, 0x0200);
    Put16(init.frame, 26, 32);
    Put16(init.frame, 28, 16);
    Put16(init.frame, 30, 16);
    EXPECT_EQ(StatusOf(e->Issue(1, init)), 0);
    EXPECT_EQ(StatusOf(e->Issue(1, page)), 0);
}

}  // namespace
