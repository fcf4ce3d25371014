// Volumes and hot spares created and deleted through the library, against
// the emulated controller's RAID engine: the model must match what a fresh
// scan of the controller finds.
#include <string>
#include <vector>

#include "lib/api/qvslib2.h"
#include "tests/unit/lib/emu_fixture.h"

namespace {

// The three counts the library reports for adapter 0; operator== lets a model and a fresh scan be
// compared whole in one EXPECT_EQ.
struct Counts {
    uint32_t devices = 0, volumes = 0, spares = 0;
    bool operator==(const Counts& o) const { return devices == o.devices && volumes == o.volumes && spares == o.spares; }
};

// Lets gtest print both sides of a failed Counts comparison as readable counts.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << c.devices << " devices, " << c.volumes << " volumes, " << c.spares << " spares";
}

class RaidLifecycleTest : public libtest::EmulatedLibraryTest {
protected:
    // Read through Adapter(0) on every call, so after FreshScan has initialised the library again
    // it yields that run's key rather than an earlier one.
    uint32_t Key() { return Adapter(0)->id.key; }
    // The count calls' statuses are ignored; a call that fails leaves its field at the zero it
    // started with.
    Counts Model() {
        Counts c;
        const uint32_t key = Key();
        QvsLib2GetDeviceCount(&key, &c.devices);
        QvsLib2GetVolumeCount(&key, &c.volumes);
        QvsLib2GetHotSpareCount(&key, &c.spares);
        return c;
    }
    // What a new run of the program would find on the same controller.
    Counts FreshScan() {
        // EXPECT rather than ASSERT because gtest's ASSERT macros return from the function and so
        // need one that returns void.
        EXPECT_EQ(QvsLib2Init(), kQvsOk);
        uint32_t count = 0;
        EXPECT_EQ(QvsLib2GetAdapterCount(&count, kDiscoveryOptions), kQvsOk);
        return Model();
    }
    // Walks adapter 0's device list for a disk in enclosure handle 2 at the given slot; with no
    // such drive it returns 0, which then goes into the create record as a member key.
    uint32_t DriveKey(uint16_t slot) {
        for (DeviceObject* d = Adapter(0)->devices; d != nullptr; d = d->next) {
            if (d->info.identity.slot == slot && d->info.identity.enclosureHandle == 2 &&
                d->peripheralType == kPeripheralDisk) {
                return d->id.key;
            }
        }
        return 0;
    }
    // Builds the create record for two member drives picked by slot; recordSize lets the library
    // check the record it was handed, and errors.listBytes tells it how much room the error list
    // has.
    QvsLib2Status CreateRaid1(uint16_t first, uint16_t second, uint32_t* volumeKey) {
        VolumeCreateParams p{};
        p.recordSize = sizeof p;
        p.commit = 1;
        p.volumeType = 2;
        p.numPhysDisks = 2;
        p.backgroundInit = 1;
        p.useDefaultSettings = 1;
        p.disks[0].deviceKey = DriveKey(first);
        p.disks[1].deviceKey = DriveKey(second);
        p.errors.listBytes = sizeof p.errors;
        return QvsLib2CreateVolume(&Adapter(0)->id.key, volumeKey, &p);
    }
};

// Query index 1 is the second member given, slot 5, which carries map value 2.
TEST_F(RaidLifecycleTest, CreatedMirrorJoinsTheModelWithItsMembers) {
    Start();
    const Counts before = Model();
    uint32_t volume = 0;
    ASSERT_EQ(CreateRaid1(3, 5, &volume), kQvsOk);
    uint32_t members = 0;
    EXPECT_EQ(QvsLib2GetVolumePhysDiskCount(&volume, &members), kQvsOk);
    EXPECT_EQ(members, 2u);
    PhysDiskInfo disk{};
    uint32_t size = sizeof disk;
    ASSERT_EQ(QvsLib2GetPhysDiskInfo(nullptr, 1, &volume, 1, &disk, &size), kQvsOk);
    EXPECT_EQ(disk.identity.slot, 5);
    EXPECT_EQ(disk.raid.physDiskMap, 2);
    EXPECT_EQ(Model().volumes, before.volumes + 1);
    // A new run sees the mirror as a host device and no longer its drives.
    const Counts fresh = FreshScan();
    EXPECT_EQ(fresh.volumes, before.volumes + 1);
    // Worked case: with 10 devices before, a fresh scan finds 9, because the two member drives
    // leave the device list and the mirror joins it as one host device.
    EXPECT_EQ(fresh.devices, before.devices - 2 + 1);
}

// The rescan makes the model hold the new volume, so index volumes - 1 names the last one listed;
// after must be taken before FreshScan, which starts a new library context.
TEST_F(RaidLifecycleTest, DeletingAVolumeLeavesTheModelAFreshScanFinds) {
    Start();
    uint32_t volume = 0;
    ASSERT_EQ(CreateRaid1(3, 5, &volume), kQvsOk);
    ASSERT_EQ(QvsLib2RescanAdapter(&Adapter(0)->id.key), kQvsOk);
    uint32_t volumes = 0;
    QvsLib2GetVolumeCount(&Adapter(0)->id.key, &volumes);
    VolumeInfo last{};
    uint32_t size = sizeof last;
    ASSERT_EQ(QvsLib2GetVolumeInfo(nullptr, volumes - 1, &Adapter(0)->id.key, 1, &last, &size), kQvsOk);
    ASSERT_EQ(QvsLib2DeleteVolume(&last.volumeKey, 1), kQvsOk);
    QvsLib2RescanAdapter(&Adapter(0)->id.key);
    const Counts after = Model();
    EXPECT_EQ(after, FreshScan());
}

// The configuration has one RAID1 volume over phys disks 0 and 1, with disk 2 as a hot spare in
// pool 1; once the only volume is gone, all three drives are plain devices and no spare remains.
TEST_F(RaidLifecycleTest, DeletingTheLastVolumeReleasesEveryHotSpare) {
    Start(R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
              "pci": {"deviceId": "0x0C21", "bus": 3},
              "enclosures": [{"handle": 2, "slots": 8, "firstSlot": 0}],
              "devices": [{"handle": 11, "enclosure": 2, "slot": 0, "phy": 0, "blocks": 2344225968},
                          {"handle": 12, "enclosure": 2, "slot": 1, "phy": 1, "blocks": 2344225968},
                          {"handle": 13, "enclosure": 2, "slot": 2, "phy": 2, "blocks": 2344225968}],
              "physDisks": [{"number": 0, "handle": 11, "state": "OPTIMAL"},
                            {"number": 1, "handle": 12, "state": "OPTIMAL"},
                            {"number": 2, "handle": 13, "state": "HOT_SPARE", "hotSparePool": 1}],
              "volumes": [{"handle": 300, "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x21",
                           "members": [{"physDisk": 0, "map": 1}, {"physDisk": 1, "map": 2}]}]}]})");
    ASSERT_EQ(Model().spares, 1u);
    VolumeInfo v{};
    uint32_t size = sizeof v;
    ASSERT_EQ(QvsLib2GetVolumeInfo(nullptr, 0, &Adapter(0)->id.key, 1, &v, &size), kQvsOk);
    ASSERT_EQ(QvsLib2DeleteVolume(&v.volumeKey, 0), kQvsOk);
    EXPECT_EQ(Model().spares, 0u);
    const Counts fresh = FreshScan();
    EXPECT_EQ(fresh.spares, 0u);
    EXPECT_EQ(fresh.volumes, 0u);
    EXPECT_EQ(fresh.devices, 3u);
}

// The default configuration already holds one spare, so one added makes two, and the third is
// refused with entry code 20 and value 2; errors is reused across both calls.
TEST_F(RaidLifecycleTest, HotSparesUpToTheFirmwaresLimit) {
    Start();
    CreateErrorList errors{};
    errors.listBytes = sizeof errors;
    uint32_t spare = DriveKey(4);
    ASSERT_EQ(QvsLib2CreateHotSpare(&spare, &errors, 1), kQvsOk) << errors.count;
    EXPECT_EQ(Model().spares, 2u);
    uint32_t third = DriveKey(5);
    EXPECT_EQ(QvsLib2CreateHotSpare(&third, &errors, 1), kQvsChecksFailed);
    ASSERT_GE(errors.count, 1u);
    EXPECT_EQ(errors.entries[0].code, 20u);  // two global hot spares at most
    EXPECT_EQ(uint64_t{errors.entries[0].value}, 2u);  // copied: the record is packed
    HotSpareInfo added{};
    uint32_t size = sizeof added;
    // Index 1 is the spare just added, at slot 4; deleting it brings a fresh scan back to the one
    // spare it started with.
    ASSERT_EQ(QvsLib2GetHotSpareInfo(nullptr, 1, &Adapter(0)->id.key, 1, &added, &size), kQvsOk);
    EXPECT_EQ(added.identity.slot, 4);
    EXPECT_EQ(QvsLib2DeleteHotSpare(&added.physDiskKey), kQvsOk);
    EXPECT_EQ(FreshScan().spares, 1u);
}

}  // namespace
