// The real library in-process against the RAID engine: what CREATE,
// SETOFFLINE and STATUS do, seen through the library's own records.
#include <vector>

#include "emu/engine/raid_engine.h"
#include "lib/api/qvslib2.h"
#include "lib/raid_action.h"
#include "lib/volume_info.h"
#include "tests/unit/lib/emu_fixture.h"

namespace {

// Fixture that starts the library against the emulator, fixes the emulator clock at 500 and caches
// adapter 0's key, so each test sees the same background-operation progress. Drive walks adapter
// 0's device list for a non-volume device in enclosure handle 2 at a given slot. Seconds turns a
// block count into the time the model's operation rate needs for it. Tests act through the
// library, read the volume's status, move the clock past the operation, rescan and then check what
// the device lists hold.
class RaidThroughLibrary : public libtest::EmulatedLibraryTest {
protected:
    void SetUp() override {
        Start();
        emulator_->FixClock(500);
        key_ = Adapter(0)->id.key;
    }
    DeviceObject* Drive(uint16_t slot) {
        // Returns nullptr when no device matches, so a drive absorbed into a volume disappears
        // from this lookup once the list is rebuilt.
        for (DeviceObject* d = Adapter(0)->devices; d != nullptr; d = d->next)
            if (d->info.identity.enclosureHandle == 2 && d->info.identity.slot == slot &&
                d->peripheralType != kPeripheralRaidVolume)
                return d;
        return nullptr;
    }
    double Seconds(uint64_t blocks) {
        // For example, 2,000,000 blocks at a rate of 1,000,000 per second gives 2.0.
        return static_cast<double>(blocks) / emulator_->model().adapters[0].operationRate;
    }
    uint32_t key_ = 0;
};

TEST_F(RaidThroughLibrary, CreatedMirrorInitialisesThenTheScanSeesItAsAHostDisk) {
    VolumeCreateParams p{};
    p.recordSize = sizeof p;
    p.commit = 1;
    p.volumeType = 2;
    p.numPhysDisks = 2;
    p.backgroundInit = 1;
    p.lowLevelInit = 1;
    p.useDefaultSettings = 1;
    p.errors.listBytes = sizeof p.errors;
    for (int i = 0; i < 2; ++i) {
        p.disks[i].entrySize = sizeof p.disks[i];
        // Drive is asserted non-null before it is dereferenced on the next line; member 0 comes
        // from slot 3 and member 1 from slot 5.
        ASSERT_NE(Drive(i ? 5 : 3), nullptr);
        p.disks[i].deviceKey = Drive(i ? 5 : 3)->id.key;
    }
    uint32_t volumeKey = 0;
    // The error list's count is printed on failure, so a rejected create shows how many errors
    // were recorded.
    ASSERT_EQ(QvsLib2CreateVolume(&key_, &volumeKey, &p), kQvsOk) << p.errors.count;
    VolumeStatus status{};
    ASSERT_EQ(QvsLib2GetVolumeIndicator(&volumeKey, &status), kQvsOk);
    EXPECT_EQ(status.volumeState, 2u);
    EXPECT_EQ(status.backgroundInitInProgress, 1u);
    // The record is packed: its 64-bit fields are read by value.
    const uint64_t total = status.totalBlocks, remaining = status.blocksRemaining;
    // No blocks have been processed at the fixed clock, so the remaining count still equals the
    // total.
    EXPECT_EQ(remaining, total);

    // The clock starts at 500, so 501 plus the full duration puts it one second past the point
    // where every block is done.
    emulator_->FixClock(501 + Seconds(total));
    ASSERT_EQ(QvsLib2GetVolumeIndicator(&volumeKey, &status), kQvsOk);
    EXPECT_EQ(status.volumeState, 5u);
    EXPECT_EQ(status.backgroundInitComplete, 1u);
    // Once the operation is complete, the status record reports zero total blocks.
    EXPECT_EQ(uint64_t{status.totalBlocks}, 0u);

    // The device lists change only after the rescan.
    ASSERT_EQ(QvsLib2RescanAdapter(&key_), kQvsOk);
    EXPECT_EQ(Drive(3), nullptr);  // members left the host's device list
    EXPECT_EQ(Drive(5), nullptr);
    uint32_t volumes = 0;
    ASSERT_EQ(QvsLib2GetVolumeCount(&key_, &volumes), kQvsOk);
    EXPECT_EQ(volumes, 3u);  // the inactive foreign volume counts too
    int hostVolumes = 0;
    // Each comparison adds 1 or 0, so this counts the RAID-volume entries on the host.
    for (DeviceObject* d = Adapter(0)->devices; d != nullptr; d = d->next) hostVolumes += d->peripheralType == kPeripheralRaidVolume;
    EXPECT_EQ(hostVolumes, 2);
}

TEST_F(RaidThroughLibrary, SetOfflineDegradesTheMirrorAndTheSpareRebuildsIt) {
    // Looks for the volume with device handle 286 in the default topology.
    VolumeObject* mirror = Adapter(0)->volumes;
    while (mirror && mirror->devHandle != 286) mirror = mirror->next;
    ASSERT_NE(mirror, nullptr);
    ASSERT_NE(mirror->members, nullptr);
    // The action is sent to the key of the mirror's first member.
    ASSERT_EQ(QvsLib2RaidAction(&mirror->members->id.key, 0x0A), kQvsOk);
    VolumeStatus status{};
    ASSERT_EQ(QvsLib2GetVolumeIndicator(&mirror->id.key, &status), kQvsOk);
    EXPECT_EQ(status.volumeState, 4u);
    EXPECT_EQ(status.resyncInProgress, 1u);
    // A nonzero total shows that the resync has work to do; otherwise the clock step below would
    // prove nothing.
    const uint64_t total = status.totalBlocks;
    EXPECT_NE(total, 0u);
    emulator_->FixClock(501 + Seconds(total));
    ASSERT_EQ(QvsLib2GetVolumeIndicator(&mirror->id.key, &status), kQvsOk);
    EXPECT_EQ(status.volumeState, 5u);
    ASSERT_EQ(QvsLib2RescanAdapter(&key_), kQvsOk);
    // Starting at 1 means that a call which never writes the count fails the zero check.
    uint32_t spares = 1;
    ASSERT_EQ(QvsLib2GetHotSpareCount(&key_, &spares), kQvsOk);
    EXPECT_EQ(spares, 0u);
    EXPECT_NE(Drive(0), nullptr);  // the drive taken offline is the host's again
}

}  // namespace
