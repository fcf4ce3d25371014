// Drives pulled, pushed in and failing behind the default topology's
// adapter: Boot_Mirror 286 on disks 0/1 (bays 2:0, 2:1, handles 11/12),
// hot spare disk 2 (bay 2:2, handle 13), free drives from bay 2:3 on,
// enclosure 1 empty (8 bays), the enclosure processor at 2:16.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "emu/engine/drive_changes.h"
#include "emu/engine/event_log.h"
#include "emu/engine/raid_engine.h"
#include "emu/layouts/page_layouts.h"
#include "tests/support/emu_run.h"
#include "tests/unit/emu/emu_test_util.h"

namespace {

using emu::Adapter;
using emu::Device;
using emu::EventCode;
using emu::Get16;
using emu::Put16;
using emu::Put32;
using emutest::ReadPage;
using emutest::StatusOf;
namespace ds = emu::raid::disk_state;
namespace vs = emu::raid::volume_state;
namespace why = emu::raid::offline_reason;

using Change = std::function<bool(Adapter&)>;

// These wrappers capture their arguments by value, so a case can name a change now and apply it
// later to each fresh emulator's adapter; each returns whether the emulator took the change.
Change Pull(uint16_t enclosure, uint16_t slot) {
    return [=](Adapter& a) { return emu::PullDrive(a, enclosure, slot); };
}
Change Fail(uint16_t enclosure, uint16_t slot) {
    return [=](Adapter& a) { return emu::FailDrive(a, enclosure, slot); };
}
// Builds a new drive for a bay with only its location and size set; every other field keeps the
// Device defaults.
Change Insert(uint16_t enclosure, uint16_t slot) {
    return [=](Adapter& a) {
        Device d;
        d.enclosureHandle = enclosure;
        d.slot = slot;
        d.phy = static_cast<uint8_t>(4 + slot);  // the controller's own bays sit on phys 4-7
        d.blocks = 2344225968;
        return emu::InsertDrive(a, d);
    };
}

constexpr uint16_t kMirror = 286;
constexpr uint16_t kDevicePage = 0x12, kConfigExtended = 0x0F;

// A handle counts as listed when reading the extended device page for it succeeds; any non-zero
// IOC status, such as a handle that has left, counts as not listed.
bool Listed(emu::Emulator& e, uint16_t handle) {
    return ReadPage(e, 0, kConfigExtended, 0, kDevicePage, 0x20000000u | handle).iocStatus == 0;
}

// Returns the physical disk page for a disk number, or empty bytes when the read fails, because
// ReadPage returns no page on failure.
emu::Bytes DiskPage(emu::Emulator& e, uint8_t number) { return ReadPage(e, 0, 0x0A, 0, 0, 0x10000000u | number).page; }

// A 20-byte RAID action frame: action code in byte 0, function 0x15 in byte 3, the physical disk
// number in byte 6, and the 32-bit action data at offset 16.
emu::Bytes RaidAction(uint8_t action, uint8_t disk, uint32_t data) {
    emu::Bytes f(20, 0);
    f[0] = action;
    f[3] = 0x15;
    f[6] = disk;
    Put32(f, 16, data);
    return f;
}

// Issues a frame on adapter 0 and keeps only the masked IOC status.
uint16_t Act(emu::Emulator& e, const emu::Bytes& frame) {
    emu::Request r;
    r.frame = frame;
    return StatusOf(e.Issue(0, r));
}

struct DiskWanted {
    uint8_t number, state, reason;
};

// Each case first runs its before changes, which must all be taken. It then applies change and
// checks the return value, whether the state changed, and the resulting volume, disks, device
// listing and new log entries.
struct Case {
    const char* what;
    std::vector<Change> before;  // each must be taken
    Change change;
    bool taken;
    bool traceless;  // the state afterwards is the state before
    uint8_t volumeState;
    uint8_t operation;
    std::vector<uint8_t> members;     // Boot_Mirror's disks afterwards
    std::vector<DiskWanted> disks;    // ... with their states
    std::vector<uint8_t> noDisks;     // disks no longer configured
    std::vector<uint16_t> listed, gone;  // device handles in / out of the device pages
    std::vector<EventCode> logged;    // among the entries the change added
};

TEST(DriveChanges, TheConfigurationFollowsDrivesThatLeaveArriveOrFail) {
    const uint8_t kNone = emu::raid::kNoOperation, kRebuild = emu::raid::kRebuild;
    const Case cases[] = {
        {"pull a member while a spare waits", {}, Pull(2, 0), true, false, vs::kDegraded, kRebuild, {2, 1},
         {{1, ds::kOptimal, why::kNone}, {2, ds::kRebuilding, why::kNone}}, {0}, {12, 13}, {11},
         {EventCode::DiskStateChanged, EventCode::HotSpareTookOver, EventCode::OperationStarted,
          EventCode::VolumeStateChanged}},
        {"pull a member without a spare", {Pull(2, 2)}, Pull(2, 0), true, false, vs::kDegraded, kNone, {0, 1},
         {{0, ds::kOffline, why::kMissing}, {1, ds::kOptimal, why::kNone}}, {2}, {12}, {11, 13},
         {EventCode::DiskStateChanged, EventCode::VolumeStateChanged}},
        {"pull both members", {Pull(2, 2), Pull(2, 0)}, Pull(2, 1), true, false, vs::kFailed, kNone, {0, 1},
         {{0, ds::kOffline, why::kMissing}, {1, ds::kOffline, why::kMissing}}, {2}, {}, {11, 12},
         {EventCode::VolumeStateChanged}},
        {"pull the hot spare", {}, Pull(2, 2), true, false, vs::kOptimal, kNone, {0, 1},
         {{0, ds::kOptimal, why::kNone}}, {2}, {11, 12}, {13}, {EventCode::HotSpareDeleted}},
        {"a member fails while a spare waits", {}, Fail(2, 1), true, false, vs::kDegraded, kRebuild, {0, 2},
         {{2, ds::kRebuilding, why::kNone}}, {1}, {11, 12, 13}, {},
         {EventCode::DiskStateChanged, EventCode::HotSpareTookOver, EventCode::DiskRemovedFromVolume}},
        {"a member fails without a spare", {Pull(2, 2)}, Fail(2, 1), true, false, vs::kDegraded, kNone, {0, 1},
         {{1, ds::kOffline, why::kFailed}}, {}, {12}, {}, {EventCode::DiskStateChanged}},
        {"the hot spare fails", {}, Fail(2, 2), true, false, vs::kOptimal, kNone, {0, 1},
         {{2, ds::kOffline, why::kFailed}}, {}, {13}, {}, {EventCode::DiskStateChanged}},
        {"a free drive fails", {}, Fail(2, 3), true, true, vs::kOptimal, kNone, {0, 1}, {}, {}, {14}, {}, {}},
        {"a drive into an empty bay", {}, Insert(1, 0), true, false, vs::kOptimal, kNone, {0, 1}, {}, {}, {27}, {},
         {}},
        {"a drive into a taken bay", {}, Insert(2, 3), false, true, vs::kOptimal, kNone, {0, 1}, {}, {}, {14}, {27},
         {}},
        {"a drive beyond the enclosure's bays", {}, Insert(1, 8), false, true, vs::kOptimal, kNone, {0, 1}, {}, {}, {},
         {27}, {}},
        {"pull from an empty bay", {}, Pull(1, 0), false, true, vs::kOptimal, kNone, {0, 1}, {}, {}, {}, {}, {}},
        {"fail in an empty bay", {}, Fail(1, 0), false, true, vs::kOptimal, kNone, {0, 1}, {}, {}, {}, {}, {}},
        {"pull the enclosure processor", {}, Pull(2, 16), false, true, vs::kOptimal, kNone, {0, 1}, {}, {}, {10}, {},
         {}},
    };
    // Take the first case: pulling bay 2:0 removes disk 0 and handle 11, and spare disk 2 takes
    // member position 0, so the members read {2, 1} with disk 2 rebuilding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh default topology with a fixed clock, so no case sees
        // another's changes.
        auto e = emu::Emulator::FromDefaultTopology();
        e->FixClock(1000);
        Adapter& a = e->model().adapters[0];
        for (const auto& step : c.before) ASSERT_TRUE(step(a));
        // The snapshot is taken after the before changes, so traceless judges only the effect of
        // change itself.
        const std::string before = e->StateJson();
        // Log entries from this index on are the ones the change added.
        const size_t logged = a.log.size();
        EXPECT_EQ(c.change(a), c.taken);
        EXPECT_EQ(e->StateJson() == before, c.traceless);

        const emu::Volume* v = emu::FindVolume(a, kMirror);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->state, c.volumeState);
        EXPECT_EQ(v->operation.kind, c.operation);
        // Member order counts: a spare that takes over appears in the position of the member it
        // replaced.
        std::vector<uint8_t> members;
        for (const auto& m : v->members) members.push_back(m.physDiskNumber);
        EXPECT_EQ(members, c.members);
        for (const auto& want : c.disks) {
            const emu::Bytes page = DiskPage(*e, want.number);
            ASSERT_FALSE(page.empty()) << "disk " << int(want.number);
            EXPECT_EQ(page[emu::layout::phys_disk0::kState], want.state) << "disk " << int(want.number);
            EXPECT_EQ(page[emu::layout::phys_disk0::kOfflineReason], want.reason) << "disk " << int(want.number);
        }
        for (uint8_t number : c.noDisks) EXPECT_EQ(emu::FindPhysDiskByNumber(a, number), nullptr) << int(number);
        for (uint16_t handle : c.listed) EXPECT_TRUE(Listed(*e, handle)) << handle;
        for (uint16_t handle : c.gone) EXPECT_FALSE(Listed(*e, handle)) << handle;
        std::vector<uint16_t> codes;
        // Only entries appended by the change are collected, so events from the before changes are
        // ignored.
        for (size_t i = logged; i < a.log.size(); ++i) codes.push_back(a.log[i].code);
        // Expected codes need only be present, in any order and possibly among others.
        for (EventCode code : c.logged)
            EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<uint16_t>(code)), codes.end())
                << "event " << static_cast<int>(code);
        // An empty expected list is strict: the change must log nothing at all.
        if (c.logged.empty()) {
            EXPECT_TRUE(codes.empty());
        }
    }
}

// The state a monitor's run would find: a mirror member pulled with no spare
// left, and the very drive pushed into another bay. The missing disk keeps
// its record through a save; the real program shows it missing and the
// drive as a free one.
TEST(DriveChanges, AMissingMemberSurvivesASaveAndTheProgramShowsIt) {
    testsupport::ScratchDir dir;
    const std::string state = dir.File("state.json");
    Device drive;
    {
        auto e = emu::Emulator::FromDefaultTopology();
        e->UseStateFile(state);
        e->FixClock(1000);
        Adapter& a = e->model().adapters[0];
        // Copies the record of handle 11, the drive of disk 0 in bay 2:0, before pulling it, so
        // the same drive identity can be pushed in again.
        drive = *emu::FindDevice(a, 11);
        // The spare in 2:2 is pulled first, so pulling member 2:0 finds no spare to take over and
        // disk 0 is left missing.
        ASSERT_TRUE(emu::PullDrive(a, 2, 2));
        ASSERT_TRUE(emu::PullDrive(a, 2, 0));
        drive.enclosureHandle = 1;
        drive.slot = 0;
        drive.parentHandle = 0;
        // Phy 4 matches the phy that Insert gives slot 0 of the controller's own bays, 4 + 0.
        drive.phy = 4;
        ASSERT_TRUE(emu::InsertDrive(a, drive));
        // The state is committed to the state file here; otherwise the second emulator would find
        // none of these changes.
        e->Commit();
    }
    auto e = emu::Emulator::FromDefaultTopology();
    // The second emulator starts from the default topology and then takes the saved state from the
    // file.
    e->UseStateFile(state);
    const Adapter& a = e->model().adapters[0];
    // A handle of its own: neither the one the missing disk keeps nor the spare's old one.
    ASSERT_EQ(a.devices.back().handle, 27);
    EXPECT_EQ(a.devices.back().serial, drive.serial);
    // Disk 0's page survives the save and still carries handle 11 and the drive's serial, even
    // though handle 11 no longer appears among the devices.
    const emu::Bytes missing = DiskPage(*e, 0);
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(Get16(missing, emu::layout::phys_disk0::kDevHandle), 11);
    // The serial field is fixed-width, so only as many bytes as the drive's serial has are
    // compared.
    const char* serial = reinterpret_cast<const char*>(&missing[emu::layout::phys_disk0::kSerial]);
    EXPECT_EQ(std::string(serial, drive.serial.size()), drive.serial);
    EXPECT_FALSE(Listed(*e, 11));

    // The program run gets the same clock of 1000 through the environment as the emulator used.
    const std::vector<testsupport::EnvChange> clock = {{"QUILLARC_EMU_CLOCK", "1000"}};
    // Runs the real program under the emulator binary with the saved state; everything after "--"
    // is the program's command line, here adapter 0 and the command.
    auto run = [&](const char* command) {
        return testsupport::RunProgram({QUILLARC_EMU_BIN, "--state", state, "--", QUILLARC_BIN, "0", command}, "",
                                       clock);
    };
    const testsupport::ProgramResult display = run("display");
    EXPECT_EQ(display.exitStatus, 0) << display.err;
    EXPECT_NE(display.out.find("Status of volume                        : Degraded (DGD)"), std::string::npos)
        << display.out;
    EXPECT_NE(display.out.find("State                                   : Missing (MIS)"), std::string::npos)
        << display.out;
    const std::string inBay = "Enclosure #                             : 1\n"
                              "  Slot #                                  : 0\n";
    const size_t at = display.out.find(inBay);
    ASSERT_NE(at, std::string::npos) << display.out;
    // Both searches start at the bay line, so equal positions mean the first State line after it
    // is Ready, the pushed-in drive's own state rather than some later device's.
    EXPECT_EQ(display.out.find("State                                   : Ready (RDY)", at),
              display.out.find("State ", at)) << display.out;
    const testsupport::ProgramResult status = run("status");
    EXPECT_EQ(status.exitStatus, 0) << status.err;
    EXPECT_NE(status.out.find("Volume state                            : Degraded"), std::string::npos) << status.out;
}

// Put back in its bay, the drive of a missing member does not rejoin by
// itself, nor can it be brought online; made a hot spare, it takes the
// member's place and is rebuilt.
TEST(DriveChanges, ADriveBackInItsBayRejoinsOnlyAsAHotSpare) {
    auto e = emu::Emulator::FromDefaultTopology();
    e->FixClock(1000);
    Adapter& a = e->model().adapters[0];
    const Device drive = *emu::FindDevice(a, 11);
    ASSERT_TRUE(emu::PullDrive(a, 2, 2));
    ASSERT_TRUE(emu::PullDrive(a, 2, 0));
    constexpr uint8_t kDiskOnline = 0x0B, kCreateHotSpare = 0x1D;
    // Bringing missing disk 0 online fails with status 0x0008 while its drive is absent.
    EXPECT_EQ(Act(*e, RaidAction(kDiskOnline, 0, 0)), 0x0008);

    // The record still holds bay 2:0 and handle 11, yet the emulator gives the drive a new handle.
    ASSERT_TRUE(emu::InsertDrive(a, drive));
    constexpr uint16_t handle = 27;  // the next handle up, not the 11 the missing disk keeps
    ASSERT_NE(emu::FindDevice(a, handle), nullptr);
    // The inserted device is not a physical disk yet: disk 0 stays missing and the volume stays
    // degraded.
    EXPECT_EQ(emu::FindPhysDiskByHandle(a, handle), nullptr);
    EXPECT_EQ(emu::FindVolume(a, kMirror)->state, vs::kDegraded);
    EXPECT_EQ(emu::FindPhysDiskByNumber(a, 0)->offlineReason, why::kMissing);

    // The action data packs the device handle into the upper 16 bits with 1 in the lower bits, so
    // 27 gives 0x001B0001.
    ASSERT_EQ(Act(*e, RaidAction(kCreateHotSpare, 0, static_cast<uint32_t>(handle) << 16 | 1)), 0);
    const emu::Volume& v = *emu::FindVolume(a, kMirror);
    // Once the new disk takes member position 0, disk 0's record is gone, and the new disk
    // rebuilds.
    EXPECT_EQ(emu::FindPhysDiskByNumber(a, 0), nullptr);
    EXPECT_EQ(emu::FindPhysDiskByNumber(a, v.members[0].physDiskNumber)->handle, handle);
    EXPECT_EQ(emu::FindPhysDiskByHandle(a, handle)->state, ds::kRebuilding);
    EXPECT_EQ(v.operation.kind, emu::raid::kRebuild);
}

}  // namespace
