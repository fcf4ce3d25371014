// The OS view lookups against a machine described in memory: this test
// program supplies the platform's four OS-view calls itself, so the linker
// takes them in place of the Linux ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands/controller.h"
#include "commands/os_device.h"
#include "lib/api/wire/pci_location.h"
#include "platform/pal.h"

namespace {

// The machine as the replacement platform calls see it: file contents by path, directory listings
// in listing order, symlink targets by link path, and paths an exclusive open reports as busy.
struct FakeMachine {
    std::map<std::string, std::string> files;
    std::map<std::string, std::vector<std::string>> dirs;
    std::map<std::string, std::string> links;
    std::set<std::string> busy;
};
// Global because the replacement free functions below take no context to reach it; SetUp replaces
// it before each test.
FakeMachine g_machine;

}  // namespace

// A missing file gives false with length 0. Longer content is cut to capacity-1 bytes and always
// NUL-terminated, so 10 bytes read into capacity 4 yield 3.
bool PalReadSmallFile(const char* path, char* buffer, uint32_t capacity, uint32_t* length) {
    *length = 0;
    const auto it = g_machine.files.find(path);
    if (it == g_machine.files.end()) return false;
    *length = static_cast<uint32_t>(std::min<size_t>(it->second.size(), capacity - 1));
    it->second.copy(buffer, *length);
    buffer[*length] = '\0';
    return true;
}

// Hands each name to the callback in stored order and stops early when the callback returns false.
// A missing directory returns false, while an empty listing returns true without any call.
bool PalListDirectory(const char* path, bool (*each)(const char*, void*), void* context) {
    const auto it = g_machine.dirs.find(path);
    if (it == g_machine.dirs.end()) return false;
    for (const std::string& name : it->second)
        if (!each(name.c_str(), context)) break;
    return true;
}

// Returns the target length like readlink, but also writes a terminator, so a target that does not
// fit together with its NUL gives -1.
int PalReadLink(const char* path, char* buffer, uint32_t capacity) {
    const auto it = g_machine.links.find(path);
    if (it == g_machine.links.end() || it->second.size() >= capacity) return -1;
    it->second.copy(buffer, it->second.size());
    buffer[it->second.size()] = '\0';
    return static_cast<int>(it->second.size());
}

// Only the exact path strings placed in busy report Busy; every other path is Free.
PalExclusive PalTryExclusiveOpen(const char* path) {
    return g_machine.busy.count(path) ? PalExclusive::Busy : PalExclusive::Free;
}

namespace {

// Controller 0 at 0000:03:00.0 is SCSI host 10; host 1 (its name a prefix
// of host10) sits at another address.
class OsDeviceTest : public ::testing::Test {
protected:
    // ForgetOsHosts runs before the machine is replaced, and again in
    // TakesNoNameThatCouldLeadElsewhere before the PCI address changes, so host lookups kept from
    // earlier calls do not carry over.
    void SetUp() override {
        ForgetOsHosts();
        g_machine = FakeMachine{};
        controller_.adapter.adapterKey = 0x51;
        controller_.adapter.pciLocation = pciloc::Encode(3, 0, 0);
        // Only the link target, which contains 0000:03:00.0 for host10, ties the controller to a
        // host. The non-host "power" entry and host1, listed first, must not be taken.
        g_machine.dirs["/sys/class/scsi_host"] = {"host1", "power", "host10"};
        g_machine.links["/sys/class/scsi_host/host1"] =
            "../../devices/pci0000:00/0000:00:1f.2/0000:04:00.0/host1/scsi_host/host1";
        g_machine.links["/sys/class/scsi_host/host10"] =
            "../../devices/pci0000:00/0000:00:02.0/0000:03:00.0/host10/scsi_host/host10";
        // SCSI devices are named host:bus:target:lun, so bus 1 target 0 on host 10 is 10:1:0:0.
        g_machine.dirs["/sys/bus/scsi/devices/10:1:0:0/block"] = {"sda"};
        g_machine.dirs["/sys/bus/scsi/devices/10:0:5:0/block"] = {"sdb"};
        // The same bus and target under host 1; a lookup that took host1 would return sdz.
        g_machine.dirs["/sys/bus/scsi/devices/1:1:0:0/block"] = {"sdz"};
        // sda has both scsi- and wwn- names; the -part2 link resolves to sda2 and must not be
        // taken for sda; the ata- name ends in -part1 yet resolves to the whole disk sdb.
        g_machine.dirs["/dev/disk/by-id"] = {"scsi-36a0f0c100000011e", "wwn-0x6a0f0c100000011e",
                                            "ata-QZ_DISK_1-part1", "wwn-0x6a0f0c100000011e-part2"};
        g_machine.links["/dev/disk/by-id/scsi-36a0f0c100000011e"] = "../../sda";
        g_machine.links["/dev/disk/by-id/wwn-0x6a0f0c100000011e"] = "../../sda";
        g_machine.links["/dev/disk/by-id/wwn-0x6a0f0c100000011e-part2"] = "../../sda2";
        g_machine.links["/dev/disk/by-id/ata-QZ_DISK_1-part1"] = "../../sdb";
    }

    Controller controller_{};
};

TEST_F(OsDeviceTest, FindsTheBlockDeviceAndItsStableName) {
    struct Case {
        uint32_t bus, target;
        bool found;
        const char* name;
        const char* stable;
    } const cases[] = {
        {1, 0, true, "sda", "wwn-0x6a0f0c100000011e"},  // wwn- before scsi-, whatever the listing order
        {0, 5, true, "sdb", "ata-QZ_DISK_1-part1"},     // else the first in byte order
        {0, 6, false, "", ""},                          // no SCSI device there
        {0xFFFFFFFF, 0xFFFFFFFF, false, "", ""},        // the host does not see it
    };
    for (const Case& c : cases) {
        // Left uninitialised: the not-found rows expect FindOsDevice to write empty strings into
        // name and stable itself.
        OsDevice device;
        EXPECT_EQ(FindOsDevice(&controller_, c.bus, c.target, &device), c.found) << c.bus << ":" << c.target;
        EXPECT_STREQ(device.name, c.name);
        EXPECT_STREQ(device.stable, c.stable);
    }
}

TEST_F(OsDeviceTest, TakesNoNameThatCouldLeadElsewhere) {
    OsDevice device;
    // Two block devices for one SCSI device, or a name with a path in it,
    // name nothing for sure.
    g_machine.dirs["/sys/bus/scsi/devices/10:1:0:0/block"] = {"sda", "sdc"};
    EXPECT_FALSE(FindOsDevice(&controller_, 1, 0, &device));
    g_machine.dirs["/sys/bus/scsi/devices/10:1:0:0/block"] = {".."};
    EXPECT_FALSE(FindOsDevice(&controller_, 1, 0, &device));
    EXPECT_STREQ(device.name, "");
    // A controller no SCSI host belongs to has no devices.
    ForgetOsHosts();
    // No host link contains bus 5, so the lookup fails.
    controller_.adapter.pciLocation = pciloc::Encode(5, 0, 0);
    EXPECT_FALSE(FindOsDevice(&controller_, 1, 0, &device));
}

TEST_F(OsDeviceTest, NamesTheFirstUseOfTheDiskOrAPartition) {
    // The third field 8:2 matches the dev file of sda2. This makes the match by major:minor even
    // though the source field is /dev/root.
    const std::string mountRoot = "29 1 8:2 / / rw,relatime shared:1 - ext4 /dev/root rw\n";
    // The device is matched by its source /dev/sda1, and the mount point escape \040 is expected
    // back as a space.
    const std::string mountByName = "40 29 0:50 / /srv/my\\040data rw - xfs /dev/sda1 rw\n";
    const std::string other = "22 29 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n";
    struct Case {
        const char* what;
        std::string mountinfo;
        std::string swaps;
        std::vector<std::string> holders;  // of sda2
        bool busy;
        const char* finding;  // null: not in use
    } const cases[] = {
        {"partition mounted (by numbers)", other + mountRoot, "", {}, false, "/dev/sda2 is mounted on /"},
        {"partition mounted (by source)", other + mountByName, "", {}, false, "/dev/sda1 is mounted on /srv/my data"},
        {"swap", other, "/dev/sda  partition\t4194300\t0\t-2\n", {}, false, "/dev/sda is active swap"},
        {"holder", other, "", {"dm-1", "dm-0"}, false, "/dev/sda2 is held by dm-0"},
        {"open elsewhere", other, "", {}, true, "/dev/sda is open by another program"},
        {"mount before swap", mountRoot, "/dev/sda1 partition 1 0 -2\n", {"dm-0"}, true, "/dev/sda2 is mounted on /"},
        {"not in use", other, "/dev/sdb partition 1 0 -2\n", {}, false, nullptr},
    };
    for (const Case& c : cases) {
        // The listing mixes partitions with other sysfs entries; only sda1 and sda2 have dev
        // files.
        g_machine.dirs["/sys/block/sda"] = {"queue", "sda2", "size", "sda1", "holders"};
        g_machine.files["/sys/block/sda/dev"] = "8:0\n";
        g_machine.files["/sys/block/sda/sda1/dev"] = "8:1\n";
        g_machine.files["/sys/block/sda/sda2/dev"] = "8:2\n";
        // The whole disk has an empty holders list, so in the holder row the finding has to come
        // from the partition.
        g_machine.dirs["/sys/block/sda/holders"] = {};
        g_machine.dirs["/sys/block/sda/sda2/holders"] = c.holders;
        g_machine.files["/proc/self/mountinfo"] = c.mountinfo;
        // The header line is always present, so a finding has to come from the lines after it.
        g_machine.files["/proc/swaps"] = "Filename\tType\tSize\tUsed\tPriority\n" + c.swaps;
        g_machine.busy.clear();
        if (c.busy) g_machine.busy.insert("/dev/sda");

        OsDevice device{"sda", ""};
        char finding[128];
        // The order seen in the rows is mount, then swap, then holder, then another program's
        // open. Among holders dm-1 and dm-0, the finding names dm-0, the first in byte order.
        EXPECT_EQ(FindOsUse(device, finding, sizeof finding), c.finding != nullptr) << c.what;
        // A row that finds nothing still expects the finding buffer to hold an empty string.
        EXPECT_STREQ(finding, c.finding != nullptr ? c.finding : "") << c.what;
    }
}

TEST_F(OsDeviceTest, AMissingViewIsNoUseAndTheFindingIsCut) {
    OsDevice device{"sda", ""};
    // 12 bytes hold the 11 characters of "/dev/sda is" plus the terminator, so the longer finding
    // is cut there.
    char finding[12];
    // Nothing exists on this machine, neither mountinfo nor swaps nor sysfs, and that counts as no
    // use.
    EXPECT_FALSE(FindOsUse(device, finding, sizeof finding));
    g_machine.files["/proc/self/mountinfo"] = "29 1 8:0 / / rw - ext4 /dev/sda rw\n";
    EXPECT_TRUE(FindOsUse(device, finding, sizeof finding));
    EXPECT_STREQ(finding, "/dev/sda is");
    // A name with a path in it is refused even though mountinfo names /dev/sda.
    OsDevice hostile{"../sda", ""};
    EXPECT_FALSE(FindOsUse(hostile, finding, sizeof finding));
}

}  // namespace
