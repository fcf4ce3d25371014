// Volume creation checks against the default machine of the emulated
// controller: free SAS drives on 2:3-2:6, SATA drives on 2:7-2:8, a SAS SSD
// on 2:9, a 4K drive on 2:11, a 520-byte drive on 2:12.
#include <cstring>
#include <vector>

#include "lib/raid_checks.h"
#include "tests/unit/lib/emu_fixture.h"

namespace {

// Fixture for the create-volume checks on the emulated controller's first adapter; SetUp starts
// the emulator before each test and keeps that adapter's key in key_.
class VolumeCreateTest : public libtest::EmulatedLibraryTest {
protected:
    void SetUp() override {
        Start();
        key_ = Adapter(0)->id.key;
    }
    // Walks the adapter's device list for the drive in enclosure 2 at this slot, skipping RAID
    // volume objects; with no match it records a non-fatal failure and returns 0.
    uint32_t DriveKey(uint16_t slot) {
        for (DeviceObject* d = Adapter(0)->devices; d != nullptr; d = d->next) {
            if (d->info.identity.enclosureHandle == 2 && d->info.identity.slot == slot &&
                d->peripheralType != kPeripheralRaidVolume) {
                return d->id.key;
            }
        }
        ADD_FAILURE() << "no drive in slot " << slot;
        return 0;
    }
    // commit 0 asks only for the checks; every member gets map 7, and numPhysDisks is the key
    // count narrowed to 8 bits.
    VolumeCreateParams Params(uint32_t type, const std::vector<uint32_t>& keys, uint32_t commit = 0) {
        VolumeCreateParams p{};
        p.recordSize = sizeof p;
        p.commit = commit;
        p.volumeType = type;
        p.numPhysDisks = static_cast<uint8_t>(keys.size());
        p.backgroundInit = 1;
        p.lowLevelInit = 1;
        p.useDefaultSettings = 1;
        for (size_t i = 0; i < keys.size(); ++i) {
            p.disks[i].entrySize = sizeof p.disks[i];
            p.disks[i].deviceKey = keys[i];
            p.disks[i].physDiskMap = 7;  // the library works the maps out itself
        }
        // ANinthFindingFillsTheList shrinks this room to 71 bytes to see the call refused.
        p.errors.listBytes = sizeof p.errors;
        return p;
    }
    // Copies the first count findings as (code, value) pairs so a whole list compares in one
    // EXPECT_EQ.
    std::vector<std::pair<uint32_t, uint32_t>> Listed(const VolumeCreateParams& p) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t i = 0; i < p.errors.count; ++i) out.emplace_back(p.errors.entries[i].code, static_cast<uint32_t>(p.errors.entries[i].value));
        return out;
    }
    uint32_t key_ = 0;
};

using Findings = std::vector<std::pair<uint32_t, uint32_t>>;

// Checks-only mode lists every finding, here two of code 1 (the bogus key, the slot-12 drive) and
// one of code 11; with commit set the first finding ends the call before any firmware request.
TEST_F(VolumeCreateTest, ChecksOnlyReportsEveryStepCommitOnlyTheFirst) {
    const uint32_t bogus = 0x02FFFFFF;
    VolumeCreateParams checks = Params(0, {bogus, DriveKey(12), DriveKey(3)});
    checks.migrateData = 1;
    EXPECT_EQ(QvsLib2CreateVolume(&key_, nullptr, &checks), kQvsChecksFailed);
    const DeviceObject* odd = nullptr;
    for (DeviceObject* d = Adapter(0)->devices; d != nullptr; d = d->next) {
        if (d->id.key == DriveKey(12)) odd = d;
    }
    ASSERT_NE(odd, nullptr);
    // Top byte 9, bus in bits 8-15, target in the low byte: bus 0 and target 12 would give
    // 0x0900000C.
    const uint32_t oddValue = (9u << 24) | ((odd->bus & 0xFF) << 8) | (odd->target & 0xFF);
    EXPECT_EQ(Listed(checks), (Findings{{1, 0x08000000}, {1, oddValue}, {11, 2}}));

    VolumeCreateParams commit = Params(0, {bogus, DriveKey(12), DriveKey(3)}, 1);
    commit.migrateData = 1;
    // Clearing the counter makes the count below cover only the committing call.
    libtest::g_counter.functions.clear();
    EXPECT_EQ(QvsLib2CreateVolume(&key_, nullptr, &commit), kQvsChecksFailed);
    EXPECT_EQ(Listed(commit), (Findings{{1, 0x08000000}}));
    EXPECT_EQ(libtest::g_counter.Count(0x15), 0u);  // nothing was asked of the firmware
}

TEST_F(VolumeCreateTest, ANinthFindingFillsTheList) {
    // Ten keys that match no drive give more findings than the eight entries the list holds, so
    // the call stops with kQvsErrorListFull.
    VolumeCreateParams p = Params(0, std::vector<uint32_t>(10, 0x02FFFFFF));
    EXPECT_EQ(QvsLib2CreateVolume(&key_, nullptr, &p), kQvsErrorListFull);
    EXPECT_EQ(p.errors.count, 8u);
    VolumeCreateParams small = Params(0, {0x02FFFFFF, DriveKey(3)});
    small.errors.listBytes = 71;
    EXPECT_EQ(QvsLib2CreateVolume(&key_, nullptr, &small), kQvsBufferTooSmall);
    EXPECT_EQ(small.errors.count, 0u);
}

TEST_F(VolumeCreateTest, OverSizedRequestReportsTheRoundedMaximum) {
    VolumeCreateParams p = Params(0, {DriveKey(3), DriveKey(5), DriveKey(6)});
    // Each drive gives 2344225967 x 512 - 536870912 = 1199706824192 bytes; three give
    // 3599120472576, rounded down to 3599000000000, which divided by 2^20 is 3432273.
    p.sizeBytes = 4000000000000ull;
    EXPECT_EQ(QvsLib2CreateVolume(&key_, nullptr, &p), kQvsChecksFailed);
    // Three drives of 2344225967 x 512 bytes less the 512 MB reserve each,
    // rounded down to a multiple of 10^9 bytes.
    EXPECT_EQ(Listed(p), (Findings{{12, 3432273}}));
}

// 2.5e9 bytes falls to 2e9 and 1e9 stays whole before the division by 2^20; the two sizes under 1
// GB come out at 888 and 758, not 900 and 760.
TEST(RoundedMaximum, FollowsTheControllersSteps) {
    EXPECT_EQ(RoundedMaximumMb(900ull << 20), 888u);
    EXPECT_EQ(RoundedMaximumMb(2500000000ull), 2000000000ull >> 20);
    EXPECT_EQ(RoundedMaximumMb(1000000000ull), 1000000000ull >> 20);
    EXPECT_EQ(RoundedMaximumMb(760ull << 20), 758u);
}

struct RefusalCase {
    const char* name;
    uint32_t type;
    std::vector<uint16_t> slots;
    uint32_t raid10;
    Findings expected;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public VolumeCreateTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, ExplainsWhy) {
    const RefusalCase& c = GetParam();
    std::vector<uint32_t> keys;
    for (uint16_t slot : c.slots) keys.push_back(DriveKey(slot));
    VolumeCreateParams p = Params(c.type, keys);
    p.raid10 = c.raid10;
    EXPECT_NE(QvsLib2CreateVolume(&key_, nullptr, &p), kQvsOk);
    EXPECT_EQ(Listed(p), c.expected);
}

// The generator takes name as the test name, so names must be unique identifiers; in
// SameDriveTwice the value puts enclosure 2 above slot 3, giving 0x00020003.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(RefusalCase{"UnknownType", 3, {3, 5}, 0, {{15, 3}}},
                      RefusalCase{"TooFewForRaid1E", 1, {3, 5}, 0, {{8, 3}}},
                      RefusalCase{"TooManyForRaid1", 2, {3, 5, 6}, 0, {{6, 2}}},
                      RefusalCase{"OddRaid10", 1, {3, 5, 6}, 1, {{21, 3}}},
                      // Checks-only mode: the firmware's pair check finds the mix too.
                      RefusalCase{"SasWithSata", 0, {3, 7}, 0, {{2, 0}, {26, 1}}},
                      // The SSD also carries protection information, which this firmware will
                      // not mix.
                      RefusalCase{"HddWithSsd", 0, {3, 9}, 0, {{26, 2 | 8}}},
                      RefusalCase{"SameDriveTwice", 0, {3, 3}, 0, {{25, (2u << 16) | 3}}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A transport that keeps the data sent with the create-volume action.
std::vector<uint8_t> g_creation;
const QvsLib2Transport* g_inner = nullptr;
// Copies the outgoing data of each request with 0x02 in frame byte 0 and 0x15 in byte 3, so
// g_creation holds the last such request, then passes every request on to g_inner.
QvsLib2Status KeepCreation(const TransportAdapter& a, QvsLib2Request& r) {
    const uint8_t* frame = static_cast<const uint8_t*>(r.requestFrame);
    if (frame[3] == 0x15 && frame[0] == 0x02 && r.dataOut != nullptr) {
        const uint8_t* data = static_cast<const uint8_t*>(r.dataOut);
        g_creation.assign(data, data + r.dataOutLength);
    }
    return g_inner->issueRequest(a, r);
}

// The wrapper is swapped in only around the create call and put back before any ASSERT, since an
// early return would leave g_transport pointing at the local copy.
TEST_F(VolumeCreateTest, Raid1AlwaysSendsMapsOneAndTwo) {
    g_inner = g_transport;
    QvsLib2Transport keeping = *g_transport;
    keeping.issueRequest = KeepCreation;
    g_transport = &keeping;
    g_creation.clear();
    // The drives go in as 2:5 then 2:3, each with map 7; the data sent must still give map 1 to
    // the first and map 2 to the second.
    VolumeCreateParams p = Params(2, {DriveKey(5), DriveKey(3)}, 1);
    std::strcpy(p.name, "mirror");
    QvsLib2CreateVolume(&key_, nullptr, &p);
    g_transport = g_inner;
    // A 44-byte header, then one 4-byte entry per member with its map in byte 1 and its device
    // handle in bytes 2-3.
    ASSERT_EQ(g_creation.size(), 44u + 2 * 4);
    EXPECT_EQ(g_creation[0], 2);  // members
    EXPECT_EQ(g_creation[1], 2);  // RAID1
    EXPECT_EQ(wire::Get32(g_creation.data(), 4), 0x80000006u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_creation.data() + 28)), "mirror");
    EXPECT_EQ(g_creation[44 + 1], 1);
    EXPECT_EQ(g_creation[48 + 1], 2);
    EXPECT_EQ(wire::Get16(g_creation.data(), 44 + 2), 16);  // the drive of 2:5 first
    EXPECT_EQ(wire::Get16(g_creation.data(), 48 + 2), 14);
}

}  // namespace
