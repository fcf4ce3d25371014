// The RAID engine through raw RAID action frames on the default topology:
// free SAS drives 14, 16, 17 (bays 2:3, 2:5, 2:6), SATA 18, 19, SAS SSD 20
// with PI, SATA SSD 21, 4K drive 22, 520-byte drive 23, zoned drive 24;
// Boot_Mirror 286 on disks 0/1 (handles 11/12), hot spare disk 2 (13),
// inactive foreign Old_Mirror 285.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "emu/engine/raid_engine.h"
#include "emu/engine/settings.h"
#include "emu/functions/raid/raid_refusal.h"
#include "tests/unit/emu/emu_test_util.h"

namespace {

using emu::Bytes;
using emu::Emulator;
using emu::Get16;
using emu::Get32;
using emu::Get64;
using emu::Put16;
using emu::Put32;
using emu::Put64;
using emu::Refusal;
using emu::Reply;
using emu::Request;
using emutest::ReadPage;
using emutest::StatusOf;

// Page type used below for the configuration page (0x16), the event log (0x14) and the page read
// per drive handle (0x12).
constexpr uint8_t kX = 0x0F;
constexpr uint32_t kDefaultsAndInit = 0x80000006;  // default settings, background and low-level init

// A 20-byte action frame: action at byte 0, 0x15 at byte 3 (echoed in every reply, as the last
// test checks), volume handle at 4, disk number at 6 and action data at 16.
Bytes RaidFrame(uint8_t action, uint16_t volume = 0, uint8_t disk = 0, uint32_t data = 0) {
    Bytes f(20, 0);
    f[0] = action;
    f[3] = 0x15;
    Put16(f, 4, volume);
    f[6] = disk;
    Put32(f, 16, data);
    return f;
}

// Creation structure: member count at 0, type at 1, flags at 4, maximum LBA at 16 (0 leaves the
// size to the engine) and name at 28, cut to 15 characters plus a terminator. Member handles sit
// at 46 + 4i. For example, two members give 52 bytes, with handles at 46 and 50, so the last
// handle ends exactly at the buffer's end.
Bytes Creation(uint8_t type, const std::vector<uint16_t>& handles, uint64_t maxLba = 0, uint32_t flags = kDefaultsAndInit) {
    Bytes s(44 + 4 * handles.size(), 0);
    s[0] = static_cast<uint8_t>(handles.size());
    s[1] = type;
    Put32(s, 4, flags);
    Put64(s, 16, maxLba);
    std::snprintf(reinterpret_cast<char*>(&s[28]), 16, "%s", "Data");
    for (size_t i = 0; i < handles.size(); ++i) Put16(s, 46 + 4 * i, handles[i]);
    return s;
}

// Every action goes to adapter 0, carrying the creation structure, if any, as data out.
Reply Act(Emulator& e, const Bytes& frame, const Bytes& out = {}) {
    Request r;
    r.frame = frame;
    r.dataOut = out;
    return e.Issue(0, r);
}

uint32_t LogInfo(const Reply& r) { return Get32(r.frame, 16); }

class RaidEngine : public ::testing::Test {
protected:
    // The clock is fixed at 1000 seconds, so background operations advance only when a test moves
    // it with FixClock.
    void SetUp() override {
        e = Emulator::FromDefaultTopology();
        e->FixClock(1000);
    }
    // Expects success, printing the log info in hex if not, and returns the new volume's handle
    // from reply byte 20.
    uint16_t Create(uint8_t type, const std::vector<uint16_t>& handles, uint32_t flags = kDefaultsAndInit) {
        Reply r = Act(*e, RaidFrame(0x02), Creation(type, handles, 0, flags));
        EXPECT_EQ(StatusOf(r), 0) << std::hex << LogInfo(r);
        return Get16(r.frame, 20);
    }
    // Volume page 0 for a handle. An unknown handle gives an empty page, which the deletion test
    // uses.
    Bytes Volume0(uint16_t handle) { return ReadPage(*e, 0, 0x08, 0, 0, 0x10000000 | handle).page; }
    Bytes Disk0(uint8_t number) { return ReadPage(*e, 0, 0x0A, 0, 0, 0x10000000 | number).page; }
    Bytes Config() { return ReadPage(*e, 0, kX, 0, 0x16, 0x20000000).page; }
    // Sends a 36-byte SCSI INQUIRY (opcode 0x12) to a handle and returns only the status.
    uint16_t ScsiInquiry(uint16_t handle) {
        Request q;
        q.frame = emutest::ScsiFrame(0x00, handle, {0x12, 0, 0, 0, 36, 0}, 36);
        q.dataInCapacity = 36;
        return StatusOf(e->Issue(0, q));
    }
    // Seconds the adapter's operations take for a volume of `blocks`.
    double Seconds(uint64_t blocks) { return static_cast<double>(blocks) / e->model().adapters[0].operationRate; }
    // Blocks done in a millisecond: the resolution of the clock.
    double OneMs() { return e->model().adapters[0].operationRate / 1000.0 + 1; }
    std::unique_ptr<Emulator> e;
};

TEST_F(RaidEngine, TopologyVolumesAreSizedAsCreationSizesThem) {
    const uint16_t created = Create(2, {14, 16});
    const auto& volumes = e->model().adapters[0].volumes;
    auto maxLba = [&](uint16_t handle) {
        for (const auto& v : volumes)
            if (v.handle == handle) return v.maxLba;
        return uint64_t{0};
    };
    EXPECT_EQ(maxLba(286), 2343176191u);
    EXPECT_EQ(maxLba(created), maxLba(286));

    // Drives of 2 GiB; the second one's odd block goes in the rounding to 1 MiB.
    const std::string drives =
        R"("devices": [{"handle": 11, "enclosure": 1, "slot": 0, "blocks": 4194304},
                       {"handle": 12, "enclosure": 1, "slot": 1, "blocks": 4194305}],
           "physDisks": [{"number": 0, "handle": 11, "state": "OPTIMAL"}, {"number": 1, "handle": 12, "state": "OPTIMAL"}],
           "enclosures": [{"handle": 1, "slots": 8}],)";
    // 1048576 blocks of 512 bytes is 512 MiB. Each drive offers 3145728 blocks, so RAID1 ends at
    // LBA 3145727 and RAID0 at 6291455. The 64 MiB reserve case is 131072 blocks, giving 4063231,
    // and an explicit maxLba of 1000 is kept as given.
    const uint64_t perDrive = 4194304 - 1048576;  // less the 512 MiB reserve
    const struct {
        std::string settings;
        std::string type;
        std::string extra;
        uint64_t maxLba;
    } cases[] = {
        {"", "RAID1", "", perDrive - 1},
        {"", "RAID0", "", 2 * perDrive - 1},
        {R"("settings": {"manufacturing4Flags": "0x10000", "iocPage6": {"metadataReserveMiB": 64}},)", "RAID1", "",
         4194304 - 131072 - 1},
        {"", "RAID1", R"(, "maxLba": 1000)", 1000},
    };
    for (const auto& c : cases) {
        // Builds one adapter per case from the shared drive text, changing only the settings, the
        // volume type and the extra volume fields.
        const auto emulator = Emulator::FromTopologyText(
            R"({"adapters": [{"node": "/dev/qvs3ctl", "irFirmware": true, )" + c.settings + drives +
            R"( "volumes": [{"handle": 300, "type": ")" + c.type + R"(", "state": "OPTIMAL", "statusFlags": "0x21",)" +
            R"( "members": [{"physDisk": 0}, {"physDisk": 1}])" + c.extra + "}]}]}");
        EXPECT_EQ(emulator->model().adapters[0].volumes[0].maxLba, c.maxLba) << c.settings << c.type << c.extra;
    }
}

TEST_F(RaidEngine, ARefusedCreationLeavesNoTrace) {
    auto plain = [](uint8_t type, std::vector<uint16_t> h) { return Creation(type, h); };
    Bytes truncated = Creation(2, {14, 16});
    // Cut to 48 bytes, the second handle, at 50, is missing.
    truncated.resize(48);
    Bytes unknownFlag = Creation(2, {14, 16}, 0, 0x00000100);
    Bytes tooLarge = Creation(2, {14, 16}, 2344225968ULL);
    struct Case {
        const char* what;
        Bytes structure;
        uint32_t actionData;
        Refusal why;
    };
    const Case cases[] = {
        {"truncated member list", truncated, 0, Refusal::Malformed},
        {"unknown creation flag", unknownFlag, 0, Refusal::Malformed},
        {"no members", Creation(0, {}), 0, Refusal::Malformed},
        {"unknown volume type", plain(3, {14, 16}), 0, Refusal::TypeUnsupported},
        {"three drives for RAID1", plain(2, {14, 16, 17}), 0, Refusal::MemberCount},
        {"an enclosure processor", plain(2, {14, 10}), 0, Refusal::NoSuchDrive},
        {"no such handle", plain(2, {14, 999}), 0, Refusal::NoSuchDrive},
        {"the same drive twice", plain(0, {14, 14}), 0, Refusal::DuplicateDrive},
        {"the hot spare", plain(2, {14, 13}), 0, Refusal::DriveInUse},
        {"a member of the foreign volume", plain(2, {14, 25}), 0, Refusal::DriveInUse},
        {"a zoned drive", plain(0, {14, 24}), 0, Refusal::NotUsable},
        {"520-byte blocks", plain(0, {23, 14}), 0, Refusal::BlockSize},
        {"512 and 4096-byte blocks", plain(0, {14, 22}), 0, Refusal::BlockSize},
        {"SAS and SATA", plain(2, {14, 18}), 0, Refusal::ProtocolMix},
        {"HDD and SSD", plain(2, {14, 20}), 0, Refusal::MediumMix},
        {"PI volume on drives without PI", plain(2, {14, 16}), 0x80000000, Refusal::PiUnsupported},
        {"migration into RAID0", Creation(0, {14, 16}, 0, 0x80000001), 0, Refusal::MigrationNeedsRaid1},
        {"larger than the drives less their reserve", tooLarge, 0, Refusal::TooSmall},
    };
    // The state JSON is taken before the refusals and compared after them. Every refusal must also
    // report changed as false.
    const std::string before = e->StateJson();
    for (const auto& c : cases) {
        Reply r = Act(*e, RaidFrame(0x02, 0, 0, c.actionData), c.structure);
        // The expected status and log info are derived from the refusal reason, and the log info
        // also depends on the action.
        EXPECT_EQ(StatusOf(r), emu::IocStatusOf(c.why)) << c.what;
        EXPECT_EQ(LogInfo(r), emu::LogInfoOf(0x02, c.why)) << c.what;
        EXPECT_FALSE(r.changed) << c.what;
    }
    EXPECT_EQ(e->StateJson(), before);

    // The controller takes two volumes: with one created the next is refused.
    Create(0, {14, 16});
    Reply third = Act(*e, RaidFrame(0x02), Creation(0, {17, 15}));
    EXPECT_EQ(LogInfo(third), emu::LogInfoOf(0x02, Refusal::VolumeLimit));
    EXPECT_EQ(StatusOf(third), 0x0008);
}

TEST_F(RaidEngine, DeletingAVolumeFreesItsDrivesAndRecordsWhetherBlockZeroWasCleared) {
    uint16_t striped = Create(0, {14, 16});
    EXPECT_EQ(ScsiInquiry(14), 0x0043);  // a member answers only the RAID passthrough
    // Striped is deleted with action data 1, and 286 with 0. Only the drives of the first deletion
    // are then recorded with block zero cleared.
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x03, striped, 0, 1))), 0);
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x03, 286, 0, 0))), 0);
    for (uint16_t handle : {14, 16, 11, 12}) EXPECT_EQ(ScsiInquiry(handle), 0) << handle;
    const auto& a = e->model().adapters[0];
    EXPECT_TRUE(emu::FindDevice(a, 14)->firstBlockZeroed);
    EXPECT_TRUE(emu::FindDevice(a, 16)->firstBlockZeroed);
    EXPECT_FALSE(emu::FindDevice(a, 11)->firstBlockZeroed);
    EXPECT_NE(e->StateJson().find("\"firstBlockZeroed\": true"), std::string::npos);
    // A deleted volume's page comes back empty.
    EXPECT_EQ(Volume0(striped).size(), 0u);
    // Only the hot spare is left in the configuration; the drives are free for a new volume.
    Bytes config = Config();
    // Byte 10 counts volumes, byte 9 member disks and byte 8 hot spares, as the later
    // configuration check confirms.
    EXPECT_EQ(config[10], 0);
    EXPECT_EQ(config[9], 0);
    EXPECT_EQ(config[8], 1);
    Create(2, {11, 14});
    // 0x0200 names no volume, so deletion is refused.
    EXPECT_EQ(StatusOf(Act(*e, RaidFrame(0x03, 0x0200))), 0x0007);
}

TEST_F(RaidEngine, ARaid1InitialisesOnTheClockAndShowsConsistentlyInEveryPage) {
    uint16_t v = Create(2, {14, 16});
    Bytes page = Volume0(v);
    ASSERT_EQ(page.size(), 48u);
    // Byte 16 holds the maximum LBA, so adding 1 gives the block count.
    uint64_t blocks = Get64(page, 16) + 1;
    EXPECT_EQ(blocks, emu::UsableBlocks(e->model().adapters[0], *emu::FindDevice(e->model().adapters[0], 14)));
    EXPECT_EQ(page[6], 2);  // initializing
    EXPECT_EQ(Get32(page, 8) & 0x20021, 0x20001u);
    EXPECT_EQ(page[41], 1);  // primary and secondary
    EXPECT_EQ(page[45], 2);

    // After a quarter of the initialisation time, byte 20 still holds the total and byte 28 holds
    // the blocks left, within one millisecond's worth of blocks of 0.75 × blocks.
    e->FixClock(1000 + Seconds(blocks) / 4);
    Reply indicator = Act(*e, RaidFrame(0x01, v));
    EXPECT_EQ(Get64(indicator.frame, 20), blocks);
    EXPECT_NEAR(static_cast<double>(Get64(indicator.frame, 28)), blocks * 0.75, OneMs());

    // One second past the end, the volume is optimal and byte 20 reads 0, because no operation
    // remains.
    e->FixClock(1001 + Seconds(blocks));
    page = Volume0(v);
    EXPECT_EQ(page[6], 5);  // optimal
    EXPECT_EQ(Get32(page, 8) & 0x20021, 0x21u);
    EXPECT_EQ(Get64(Act(*e, RaidFrame(0x01, v)).frame, 20), 0u);

    // Members: optimal RAID physical disks, still SAS devices, hidden from host I/O.
    for (size_t i = 0; i < 2; ++i) {
        // The members' physical disk numbers sit at 42 + 4i. Byte 80 of the disk page is 7 for a
        // settled member, and bytes 4-5 hold its drive handle.
        Bytes disk = Disk0(page[42 + 4 * i]);
        EXPECT_EQ(disk[80], 7);
        EXPECT_EQ(Get16(disk, 4), i ? 16 : 14);
        EXPECT_EQ(ReadPage(*e, 0, kX, 0, 0x12, 0x20000000 | Get16(disk, 4)).iocStatus, 0);
    }
    // The volume answers the host as a disk of its own size.
    Request capacity;
    // READ CAPACITY(10) (0x25) returns the last LBA big-endian, so blocks - 1.
    capacity.frame = emutest::ScsiFrame(0x00, v, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8);
    capacity.dataInCapacity = 8;
    Reply rc = e->Issue(0, capacity);
    ASSERT_EQ(StatusOf(rc), 0);
    EXPECT_EQ(emu::GetBe32(rc.dataIn, 0), blocks - 1);
    // Configuration page 0: two volumes, four members, one hot spare.
    Bytes config = Config();
    EXPECT_EQ(config[10], 2);
    EXPECT_EQ(config[9], 4);
    EXPECT_EQ(config[8], 1);
    EXPECT_EQ(config[44], 7);
    // The new volume's name and identity.
    Bytes page1 = ReadPage(*e, 0, 0x08, 1, 0, 0x10000000 | v).page;
    // The name at byte 32 is the one the creation structure wrote.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&page1[32])), "Data");
    EXPECT_NE(Get64(page1, 48), 0u);
}

TEST_F(RaidEngine, AMemberTakenOfflineDegradesTheVolumeAndTheHotSpareRebuildsIt) {
    uint64_t blocks = Get64(Volume0(286), 16) + 1;
    // Takes member disk 0 offline. The hot spare, disk 2, takes its place and rebuilds, so no
    // spare is left.
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x0A, 0, 0))), 0);
    Bytes page = Volume0(286);
    EXPECT_EQ(page[6], 4);  // degraded
    EXPECT_EQ(page[42], 2);  // the spare holds the first member's place
    EXPECT_EQ(page[41], 1);
    EXPECT_EQ(Get32(page, 8) & 0x10000, 0x10000u);  // resynchronising
    EXPECT_EQ(Disk0(2)[80], 6);
    EXPECT_EQ(Config()[8], 0);
    EXPECT_EQ(ScsiInquiry(11), 0);  // the replaced drive went back to the host

    // One second after a full volume's worth of time, the rebuild has finished.
    e->FixClock(1001 + Seconds(blocks));
    page = Volume0(286);
    EXPECT_EQ(page[6], 5);
    EXPECT_EQ(Get32(page, 8) & 0x10000, 0u);
    EXPECT_EQ(Disk0(2)[80], 7);

    // Without a spare the offline member stays, and comes back by a rebuild.
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x0A, 0, 1))), 0);
    Bytes disk = Disk0(1);
    EXPECT_EQ(disk[80], 2);
    EXPECT_EQ(disk[81], 5);  // offline on request
    EXPECT_EQ(Volume0(286)[6], 4);
    // Disk 2 is the only member left in sync, so taking it offline is refused.
    Reply last = Act(*e, RaidFrame(0x0A, 0, 2));
    EXPECT_EQ(LogInfo(last), emu::LogInfoOf(0x0A, Refusal::WouldFailVolume));
    EXPECT_EQ(StatusOf(Act(*e, RaidFrame(0x0A, 0, 1))), 0x0008);  // already offline
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x0B, 0, 1))), 0);
    EXPECT_EQ(Disk0(1)[80], 6);
    // The second rebuild started at 1001 + Seconds and ends by 1001 + 2 × Seconds. 1002 leaves a
    // margin.
    e->FixClock(1002 + 2 * Seconds(blocks));
    EXPECT_EQ(Volume0(286)[6], 5);
    EXPECT_EQ(Disk0(1)[80], 7);

    // A failed member is not trusted again; the volume runs degraded.
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x0F, 0, 1))), 0);
    EXPECT_EQ(Disk0(1)[81], 6);
    EXPECT_EQ(StatusOf(Act(*e, RaidFrame(0x0B, 0, 1))), 0x0008);
    EXPECT_EQ(Volume0(286)[6], 4);
    // A new spare takes over at once.
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x1D, 0, 0, 1 | (17u << 16)))), 0);
    page = Volume0(286);
    EXPECT_EQ(Disk0(page[46])[80], 6);
    EXPECT_EQ(Get16(Disk0(page[46]), 4), 17);
}

TEST_F(RaidEngine, AnInactiveVolumeActivates) {
    // Before activation, the foreign volume answers INQUIRY like a member drive, and the
    // configuration counts only one volume.
    EXPECT_EQ(ScsiInquiry(285), 0x0043);
    EXPECT_EQ(Config()[10], 1);
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x11, 285))), 0);
    Bytes page = Volume0(285);
    EXPECT_EQ(Get32(page, 8) & 0x05, 0x01u);
    EXPECT_EQ(page[39], 0);
    EXPECT_EQ(page[6], 5);
    EXPECT_EQ(Disk0(3)[84] & 0x04, 0);
    EXPECT_EQ(Config()[10], 2);
    EXPECT_EQ(Config()[9], 4);
    EXPECT_EQ(ScsiInquiry(285), 0);
    // A second activation is refused, and so is 0x0300, which names no volume.
    EXPECT_EQ(StatusOf(Act(*e, RaidFrame(0x11, 285))), 0x0008);
    EXPECT_EQ(StatusOf(Act(*e, RaidFrame(0x11, 0x0300))), 0x0007);
}

TEST_F(RaidEngine, ConsistencyCheckStartsRunsAndStops) {
    struct Case {
        Bytes frame;
        uint16_t status;
        Refusal why;
    };
    uint16_t striped = Create(0, {14, 16});
    const Case refusals[] = {
        {RaidFrame(0x21, 286, 0, 0x0000), 0x0007, Refusal::FunctionUnsupported},
        {RaidFrame(0x21, 286, 0, 0x0502), 0x0007, Refusal::Malformed},
        {RaidFrame(0x21, striped, 0, 0x0002), 0x0007, Refusal::NoRedundancy},
        {RaidFrame(0x21, 285, 0, 0x0002), 0x0008, Refusal::VolumeState},
        {RaidFrame(0x22, 286, 0, 0x0002), 0x0008, Refusal::NoOperation},
        {RaidFrame(0x81, 0, 0, 0x12345678), 0x0007, Refusal::VendorAction},
    };
    for (const auto& c : refusals) {
        Reply r = Act(*e, c.frame);
        EXPECT_EQ(StatusOf(r), c.status) << int{c.frame[0]};
        EXPECT_EQ(LogInfo(r), emu::LogInfoOf(c.frame[0], c.why)) << int{c.frame[0]};
    }
    // Data 0x0002 starts the check on the mirror. Bit 0x80000 of the status flags shows it
    // running, and the remaining count at byte 20 is non-zero until it is stopped.
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x21, 286, 0, 0x0002))), 0);
    EXPECT_EQ(Get32(Volume0(286), 8) & 0x80000, 0x80000u);
    EXPECT_EQ(StatusOf(Act(*e, RaidFrame(0x21, 286, 0, 0x0002))), 0x0008);  // already running
    EXPECT_NE(Get64(Act(*e, RaidFrame(0x01, 286)).frame, 20), 0u);
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x22, 286, 0, 0x0102))), 0);
    EXPECT_EQ(Get32(Volume0(286), 8) & 0x80000, 0u);
    EXPECT_EQ(Get64(Act(*e, RaidFrame(0x01, 286)).frame, 20), 0u);
}

TEST_F(RaidEngine, CompatibilityReflectsTheDrivesThemselves) {
    // The 16-byte input holds the source handle at 0, the candidate at 2 and the flags at 4. Flags
    // 1 with candidate 0 checks the source alone, and flags 2 treats the source as a volume. The
    // reply gives state at 20 and two masks at 24 and 28.
    auto check = [&](uint16_t source, uint16_t candidate, uint32_t flags) {
        Bytes in(16, 0);
        Put16(in, 0, source);
        Put16(in, 2, candidate);
        Put32(in, 4, flags);
        return Act(*e, RaidFrame(0x23), in);
    };
    struct Case {
        const char* what;
        uint16_t source, candidate;
        uint32_t flags;
        uint8_t state;
        uint32_t generic, protection;
    };
    const Case cases[] = {
        {"SAS HDD alone", 14, 0, 1, 0, 0x05, 0},
        {"SAS then SATA", 14, 18, 0, 1, 0x06, 0},
        {"SAS then SAS", 14, 16, 0, 0, 0x05, 0},
        {"512 then 4K", 14, 22, 0, 1, 0x15, 0},
        {"4K alone", 22, 0, 1, 0, 0x15, 0},
        {"SSD with PI alone", 20, 0, 1, 0, 0x09, 0x3},
        {"volume and a like drive", 286, 16, 2, 0, 0x05, 0},
        {"volume and a SATA SSD", 286, 21, 2, 1, 0x0A, 0},
    };
    for (const auto& c : cases) {
        Reply r = check(c.source, c.candidate, c.flags);
        ASSERT_EQ(StatusOf(r), 0) << c.what;
        EXPECT_EQ(r.frame[20], c.state) << c.what;
        EXPECT_EQ(Get32(r.frame, 24), c.generic) << c.what;
        EXPECT_EQ(Get32(r.frame, 28), c.protection) << c.what;
    }
    // Handle 10 is the enclosure processor, which is refused as a source.
    EXPECT_EQ(StatusOf(check(10, 0, 1)), 0x0007);  // not a drive
}

TEST_F(RaidEngine, EventsAreLoggedWithSequenceAndClockAndTheLogClears) {
    e->FixClock(3700);
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x1D, 0, 0, 1 | (14u << 16)))), 0);
    Bytes log = ReadPage(*e, 0, kX, 0, 0x14, 0).page;
    // The factory log holds 4 entries, so the new spare makes 5. Entries are 48 bytes from byte
    // 20, so the fifth starts at 212, with its sequence number at +8.
    ASSERT_EQ(Get16(log, 16), 5);
    size_t at = 20 + 4 * 48;
    EXPECT_EQ(Get32(log, at), 3700u);
    EXPECT_EQ(Get16(log, at + 8), 5);
    EXPECT_EQ(Get16(log, at + 10), 0x0003);  // hot spare
    EXPECT_EQ(Get16(log, at + 12), 0x0011);  // created
    EXPECT_EQ(log[at + 18], 5);              // physical disk 5 (0-4 are taken)
    EXPECT_EQ(Get16(log, at + 20), 14);

    // The host may drop entries from the end but not change or add any.
    Bytes edited = log;
    // Changing an entry, or raising the count, is refused. Lowering the count to 4 keeps the first
    // four entries byte for byte.
    edited[at + 18] = 6;
    EXPECT_EQ(emutest::WritePage(*e, 0, edited, 2), 0x0023);
    Bytes longer = log;
    Put16(longer, 16, 6);
    EXPECT_EQ(emutest::WritePage(*e, 0, longer, 2), 0x0023);
    Bytes shorter = log;
    Put16(shorter, 16, 4);
    ASSERT_EQ(emutest::WritePage(*e, 0, shorter, 2), 0);
    const Bytes kept = ReadPage(*e, 0, kX, 0, 0x14, 0).page;
    ASSERT_EQ(Get16(kept, 16), 4);
    EXPECT_EQ(Bytes(kept.begin() + 20, kept.end()), Bytes(log.begin() + 20, log.begin() + 20 + 4 * 48));
    Bytes cleared = log;
    Put16(cleared, 16, 0);
    ASSERT_EQ(emutest::WritePage(*e, 0, cleared, 2), 0);
    EXPECT_EQ(Get16(ReadPage(*e, 0, kX, 0, 0x14, 0).page, 16), 0);

    // Numbering goes on after a clear: a host can tell it missed nothing.
    e->FixClock(3800);
    // Removing the spare on disk 5 is logged as entry 6. The count restarts at 1, but the
    // numbering does not.
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x1E, 0, 5))), 0);
    log = ReadPage(*e, 0, kX, 0, 0x14, 0).page;
    ASSERT_EQ(Get16(log, 16), 1);
    EXPECT_EQ(Get32(log, 20), 3800u);
    EXPECT_EQ(Get16(log, 28), 6);
    EXPECT_EQ(Get16(log, 32), 0x0012);
    EXPECT_EQ(StatusOf(Act(*e, RaidFrame(0x1E, 0, 0))), 0x0008);  // a member is no spare
}

TEST_F(RaidEngine, AClearedFactoryLogIsNumberedOnFromItsNewestEntry) {
    Bytes cleared = ReadPage(*e, 0, kX, 0, 0x14, 0).page;
    ASSERT_EQ(Get16(cleared, 16), 4);
    Put16(cleared, 16, 0);
    ASSERT_EQ(emutest::WritePage(*e, 0, cleared, 2), 0);
    // After the factory entries 1-4 are cleared, the next event is numbered 5.
    ASSERT_EQ(StatusOf(Act(*e, RaidFrame(0x1D, 0, 0, 1 | (14u << 16)))), 0);
    Bytes log = ReadPage(*e, 0, kX, 0, 0x14, 0).page;
    ASSERT_EQ(Get16(log, 16), 1);
    EXPECT_EQ(Get16(log, 28), 5);
}

TEST_F(RaidEngine, ChangesPersistAndTheOperationGoesOnInTheNextRun) {
    char dir[] = "/tmp/raid_engine_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/state.json";
    e->UseStateFile(path);
    // Only a change writes the state file. A page read leaves it uncreated.
    ReadPage(*e, 0, 0x08, 0, 0, 0x10000000 | 286);
    EXPECT_NE(access(path.c_str(), F_OK), 0);  // reading alone saves nothing
    uint16_t v = Create(2, {14, 16});
    uint64_t blocks = Get64(Volume0(v), 16) + 1;

    // A second emulator on the same state file, with its clock at half the initialisation time,
    // sees the operation half done.
    auto next = Emulator::FromDefaultTopology();
    next->UseStateFile(path);
    next->FixClock(1000 + Seconds(blocks) / 2);
    Reply half = Act(*next, RaidFrame(0x01, v));
    EXPECT_NEAR(static_cast<double>(Get64(half.frame, 28)), blocks / 2.0, OneMs());
    next->FixClock(1001 + Seconds(blocks));
    EXPECT_EQ(ReadPage(*next, 0, 0x08, 0, 0, 0x10000000 | v).page[6], 5);
    // The finish was saved: the first emulator, on the old clock, sees it too.
    EXPECT_EQ(Volume0(v)[6], 5);
    std::remove(path.c_str());
    std::remove((path + ".lock").c_str());
    rmdir(dir);
}

// Random actions, handles, disk numbers and structures, some cut short, fed in 3000 times. The
// fixed seed makes every run repeat the same sequence.
TEST_F(RaidEngine, MalformedActionsGetAnErrorReplyNeverACrash) {
    const uint8_t actions[] = {0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0F, 0x11, 0x1D, 0x1E, 0x21, 0x22, 0x23, 0x81, 0x7F};
    const uint16_t handles[] = {0, 10, 11, 13, 14, 16, 18, 22, 23, 24, 285, 286, 0xFFFF};
    uint32_t seed = 4242;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 3000; ++i) {
        uint8_t action = actions[next() % sizeof actions];
        Bytes out;
        if (next() % 2) {
            std::vector<uint16_t> members;
            // sizeof handles / 2 is the element count, 13, because each entry is 2 bytes.
            for (uint32_t n = next() % 4; n > 0; --n) members.push_back(handles[next() % (sizeof handles / 2)]);
            // Type 0-6. The maximum LBA is 0 two times in three and the flags are the defaults
            // three times in four. Half the structures are then cut to 0-59 bytes.
            out = Creation(static_cast<uint8_t>(next() % 7), members, next() % 3 ? 0 : next(), next() % 4 ? kDefaultsAndInit : next());
            out.resize(next() % 2 ? out.size() : next() % 60);
        }
        Reply r = Act(*e, RaidFrame(action, handles[next() % (sizeof handles / 2)], static_cast<uint8_t>(next() % 8), next()), out);
        // Every reply, refused or not, is 64 bytes and echoes byte 3 of the request.
        ASSERT_EQ(r.frame.size(), 64u);
        ASSERT_EQ(r.frame[3], 0x15);
        // Every refusal says which action and why.
        const uint16_t status = Get16(r.frame, 14);
        // A refusal status must carry bit 0x8000, and its log info, shifted right 8 bits, must be
        // 0x310000 combined with the action.
        if ((status & 0x7FFF) == 0x0007 || (status & 0x7FFF) == 0x0008) {
            ASSERT_TRUE(status & 0x8000) << std::hex << int(action);
            ASSERT_EQ(LogInfo(r) >> 8, 0x310000u | action) << std::hex << int(action);
        }
        // One second passes per step, so background operations progress between the random
        // actions.
        e->FixClock(1000 + i);
    }
    // Whatever was accepted left a configuration that still adds up.
    for (const auto& v : e->model().adapters[0].volumes)
        for (const auto& m : v.members) EXPECT_NE(emu::FindPhysDiskByNumber(e->model().adapters[0], m.physDiskNumber), nullptr);
}

}  // namespace
