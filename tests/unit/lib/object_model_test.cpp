// The object model the adapter scan builds, checked against the default
// topology of the emulated controller (docs/topology.md describes it).
#include <cstring>
#include <string>

#include "lib/api/wire/pages.h"
#include "tests/unit/lib/emu_fixture.h"

namespace {

// Starts the default emulated topology for each test and keeps adapter 0's key. Device and Volume
// fetch one record by index and fail the test if the call fails.
class ObjectModelTest : public libtest::EmulatedLibraryTest {
protected:
    void SetUp() override {
        Start();
        key_ = Adapter(0)->id.key;
    }
    DeviceInfo Device(uint32_t index) {
        DeviceInfo d{};
        uint32_t size = sizeof d;
        EXPECT_EQ(QvsLib2GetDeviceInfo(&key_, index, nullptr, &d, &size), kQvsOk);
        return d;
    }
    VolumeInfo Volume(uint32_t index) {
        VolumeInfo v{};
        uint32_t size = sizeof v;
        // The volume is chosen by index on the adapter whose key is passed third; the first
        // argument is left null.
        EXPECT_EQ(QvsLib2GetVolumeInfo(nullptr, index, &key_, 1, &v, &size), kQvsOk);
        return v;
    }
    uint32_t key_ = 0;
};

TEST_F(ObjectModelTest, CountsMatchTheTopology) {
    EXPECT_EQ(discovery_, kQvsOk);
    uint32_t devices = 0, volumes = 0, spares = 0;
    EXPECT_EQ(QvsLib2GetDeviceCount(&key_, &devices), kQvsOk);
    EXPECT_EQ(QvsLib2GetVolumeCount(&key_, &volumes), kQvsOk);
    EXPECT_EQ(QvsLib2GetHotSpareCount(&key_, &spares), kQvsOk);
    // 16 drives and the enclosure processor, less 4 members and the spare,
    // plus the healthy volume as the host sees it.
    EXPECT_EQ(devices, 13u);
    EXPECT_EQ(volumes, 2u);
    EXPECT_EQ(spares, 1u);
    uint32_t count = 99;
    // A null adapter key is refused, and the count is set to zero rather than left at 99.
    EXPECT_EQ(QvsLib2GetDeviceCount(nullptr, &count), kQvsInvalidKey);
    EXPECT_EQ(count, 0u);
    DeviceInfo d{};
    uint32_t size = sizeof d;
    // An index equal to the count is one past the end: device info answers InvalidKey, while the
    // volume query below answers Failed.
    EXPECT_EQ(QvsLib2GetDeviceInfo(&key_, devices, nullptr, &d, &size), kQvsInvalidKey);
    VolumeInfo v{};
    size = sizeof v;
    EXPECT_EQ(QvsLib2GetVolumeInfo(nullptr, volumes, &key_, 1, &v, &size), kQvsFailed);
}

TEST_F(ObjectModelTest, MembersAreHiddenFromTheDevicesAndTheHealthyVolumeIsOne) {
    uint32_t devices = 0;
    QvsLib2GetDeviceCount(&key_, &devices);
    int volumesSeen = 0;
    for (uint32_t i = 0; i < devices; ++i) {
        const DeviceInfo d = Device(i);
        const DeviceIdentity& id = d.identity;
        // A device at any of these slots in enclosure 2 is accepted only when it carries a volume
        // key.
        const bool isMemberOrSpare = id.enclosureHandle == 2 && (id.slot <= 2 || id.slot == 14 || id.slot == 15);
        EXPECT_FALSE(isMemberOrSpare && d.volumeKey == 0) << "slot " << id.slot;
        if (d.volumeKey != 0) {
            ++volumesSeen;
            EXPECT_EQ(d.peripheralType, kPeripheralRaidVolume);
            // The healthy volume shows as exactly one RAID-volume device at handle 286, and its
            // SAS address equals volume 1's WWID.
            EXPECT_EQ(id.devHandle, 286);
            // Packed 64-bit fields are copied out before gtest takes references.
            const uint64_t address = id.sasAddress, wwid = Volume(1).wwid;
            EXPECT_EQ(address, wwid);
        }
    }
    EXPECT_EQ(volumesSeen, 1);
    // Volume 1 is the two-member mirror. Its member at index 1 must be the drive in slot 1 with
    // map 2, and the drive, RAID and member parts each report their own size.
    const VolumeInfo boot = Volume(1);
    uint32_t members = 0;
    EXPECT_EQ(QvsLib2GetVolumePhysDiskCount(&boot.volumeKey, &members), kQvsOk);
    EXPECT_EQ(members, 2u);
    PhysDiskInfo disk{};
    uint32_t size = sizeof disk;
    ASSERT_EQ(QvsLib2GetPhysDiskInfo(nullptr, 1, &boot.volumeKey, 1, &disk, &size), kQvsOk);
    EXPECT_EQ(disk.identity.slot, 1);
    EXPECT_EQ(disk.raid.physDiskMap, 2);
    EXPECT_EQ(disk.member.state, page::disk0::kStateOptimal);
    EXPECT_EQ(std::string(disk.identity.unitSerial), "KS1A0B12");
    EXPECT_EQ(disk.identity.partSize, 516u);
    EXPECT_EQ(disk.raid.partSize, 152u);
    EXPECT_EQ(disk.member.partSize, 44u);
}

// Volume 0 is inactive at handle 285, so it gets no bus or target, and no host-visible device uses
// that handle.
TEST_F(ObjectModelTest, InactiveVolumeHasNoHostAddressAndNoDevice) {
    const VolumeInfo foreign = Volume(0);
    EXPECT_EQ(foreign.devHandle, 285);
    EXPECT_EQ(foreign.status.inactive, 1u);
    EXPECT_EQ(foreign.bus, 0u);
    EXPECT_EQ(foreign.target, 0u);
    uint32_t devices = 0;
    QvsLib2GetDeviceCount(&key_, &devices);
    for (uint32_t i = 0; i < devices; ++i) EXPECT_NE(Device(i).identity.devHandle, 285);
}

// Volume 0 lists physical disks 3 and 4 and volume 1 lists 0 and 1, so each volume's table is
// filled from its own answer.
TEST_F(ObjectModelTest, VolumesOfDifferentSizesFillTheirOwnMemberTables) {
    const VolumeInfo a = Volume(0);
    const VolumeInfo b = Volume(1);
    EXPECT_EQ(a.numMembers, 2);
    EXPECT_EQ(a.members[0].physDiskNumber, 3);
    EXPECT_EQ(a.members[1].physDiskNumber, 4);
    EXPECT_EQ(b.members[0].physDiskNumber, 0);
    EXPECT_EQ(b.members[1].physDiskNumber, 1);
    EXPECT_NE(b.members[0].physDiskKey, 0u);
    EXPECT_EQ(b.members[0].entrySize, 12u);
    EXPECT_EQ(std::string(b.name, strnlen(b.name, sizeof b.name)), "Boot_Mirror");
    EXPECT_EQ(b.settingsPartSize, 224u);
    EXPECT_EQ(b.status.enabled, 1u);
}

TEST_F(ObjectModelTest, IdentityOfTheDrivesFollowsTheirAnswers) {
    uint32_t devices = 0;
    QvsLib2GetDeviceCount(&key_, &devices);
    bool sawLarge = false, saw520 = false, saw4k = false;
    for (uint32_t i = 0; i < devices; ++i) {
        const DeviceInfo d = Device(i);
        const DeviceIdentity& id = d.identity;
        if (id.slot == 13) {  // beyond 2 TiB: the 16-byte READ CAPACITY
            sawLarge = true;
            const uint64_t lastLba = id.lastLba;
            // The last LBA 27344764927 means 27344764928 blocks, more than 2^32, so only the
            // 16-byte READ CAPACITY can report it.
            EXPECT_EQ(lastLba, 27344764927ull);
            EXPECT_EQ(id.blockLength, 512u);
            EXPECT_EQ(id.inquiry[0] & 0x1F, 0x14);
        }
        if (id.slot == 12) {  // a unit serial number with blanks around it
            saw520 = true;
            // The surrounding blanks are trimmed, so the stored length counts only the eight
            // characters.
            EXPECT_EQ(std::string(id.unitSerial, id.unitSerialLength), "KS520023");
            EXPECT_EQ(id.blockLength, 520u);
            EXPECT_EQ(id.identifierCodeSet, 2);
        }
        if (id.slot == 11) {
            saw4k = true;
            EXPECT_EQ(id.blockLength, 4096u);
            EXPECT_EQ(id.identifierLength, 8u);
        }
        if (id.slot == 10) {
            EXPECT_EQ(id.nonRotating, 1u);
            EXPECT_EQ(id.rotationRate, 1);
        }
    }
    // Fails if the topology no longer holds any one of the three drives checked above.
    EXPECT_TRUE(sawLarge && saw520 && saw4k);
}

// Rebuilds the model from the controller; only the device count is compared before and after.
TEST_F(ObjectModelTest, RescanRebuildsTheSameModel) {
    uint32_t before = 0, after = 0;
    QvsLib2GetDeviceCount(&key_, &before);
    EXPECT_EQ(QvsLib2RescanAdapter(&key_), kQvsOk);
    QvsLib2GetDeviceCount(&key_, &after);
    EXPECT_EQ(before, after);
}

}  // namespace
