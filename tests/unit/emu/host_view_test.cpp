// The host's view of the mapped disks, read in-process through the
// interposer with the calls a program uses: what a description serves, and
// that nothing of the real machine shows without one.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "emu/emu.h"
#include "emu/interpose/interpose.h"
#include "emu/persist/model_json.h"

namespace {

using emu::Emulator;

// Absolute path to the example topology under the source tree, so the file is found from any
// working directory. The first and last tests both load it, so the expected strings in the first
// test follow from its contents.
const std::string kExample = std::string(QUILLARC_SOURCE_DIR) + "/docs/examples/os_view.json";

// Turns errno into a short name so a failed call can be compared as a string in the same expected
// column as a successful one. It must run straight after the failing call, before anything else
// can overwrite errno. A code not listed comes out numerically, for example "errno 9".
std::string Failure() {
    switch (errno) {
    case ENOENT: return "ENOENT";
    case EACCES: return "EACCES";
    case EBUSY: return "EBUSY";
    case EINVAL: return "EINVAL";
    case ENOTDIR: return "ENOTDIR";
    default: return "errno " + std::to_string(errno);
    }
}

// Names in listing order, without "." and "..".
std::string Listing(const char* path) {
    // A path that cannot be opened as a directory gives its errno name instead of a listing. That
    // is how the tables expect "ENOENT" for an absent directory and "ENOTDIR" for a file.
    DIR* dir = opendir(path);
    if (!dir) return Failure();
    std::string names;
    // Names are joined by single spaces in readdir order, so an expected string also fixes the
    // order the view yields entries, as in "sdb sdc sda". An empty directory yields "", not an
    // error.
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names += (names.empty() ? "" : " ") + name;
    }
    // The stream is closed only after the loop, which ends when readdir returns null at the end of
    // the listing.
    closedir(dir);
    return names;
}

std::string Link(const char* path) {
    // readlink does not add a terminator, so the string is built from the returned length. A
    // target longer than 256 bytes would come back cut short, with no error.
    char buffer[256];
    const ssize_t n = readlink(path, buffer, sizeof buffer);
    // On a path that is not a symbolic link, readlink fails with EINVAL. The first test relies on
    // this for /sys/block/sda/dev.
    return n < 0 ? Failure() : std::string(buffer, static_cast<size_t>(n));
}

std::string Contents(const char* path) {
    // Reads with the descriptor calls open and read, so the interposed descriptor path is
    // exercised. The 64-byte buffer makes longer files, such as /proc/swaps, need several read
    // calls.
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure();
    std::string text;
    char buffer[64];
    // The loop stops at 0 (end of file) or -1 (error). An error partway through returns only the
    // text read so far.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

std::string StdioContents(const char* path) {
    // Reads the same kind of file through stdio (fopen and fgetc) to show that served content also
    // reaches a program using the C library streams. The "e" in the mode asks glibc to set
    // close-on-exec.
    FILE* f = std::fopen(path, "re");
    if (!f) return Failure();
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(f);
    return text;
}

// Asks for write access only. Served files are expected to refuse it with EACCES. A successful
// open is closed at once and reported as "opened".
std::string WriteOpen(const char* path) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Failure();
    close(fd);
    return "opened";
}

// Opening a block device with O_EXCL and without O_CREAT asks Linux for an exclusive open, which
// fails with EBUSY while the device is mounted, used for swap or held. The tables expect EBUSY for
// exactly those nodes.
std::string Exclusive(const char* path) {
    const int fd = open(path, O_RDONLY | O_EXCL | O_CLOEXEC);
    if (fd < 0) return Failure();
    char byte;
    // A free node should give end of file at once ("free"). A byte read, or a read error, both
    // give "free, but reads".
    const ssize_t n = read(fd, &byte, 1);
    close(fd);
    return n == 0 ? "free" : "free, but reads";
}

// Tests directory, then regular file, then symbolic link. Anything else is "other". A link can
// show here only when the caller used lstat.
std::string TypeOf(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? "dir" : S_ISREG(st.st_mode) ? "file" : S_ISLNK(st.st_mode) ? "link" : "other";
}

// lstat does not follow links, so a by-id or scsi_host entry reports "link" itself.
std::string Type(const char* path) {
    struct stat st;
    return lstat(path, &st) != 0 ? Failure() : TypeOf(st);
}

// stat follows the link, so a link whose target the view does not serve fails with ENOENT.
std::string FollowedType(const char* path) {
    struct stat st;
    return stat(path, &st) != 0 ? Failure() : TypeOf(st);
}

// Reports "yes" on success, otherwise the errno name from the failed access call.
std::string Readable(const char* path) { return access(path, R_OK) == 0 ? "yes" : Failure(); }

// One table row: the reader function, the path it is given, and the string that reader must
// return.
struct Case {
    std::string (*read)(const char*);
    const char* path;
    std::string expected;
};

// Uses EXPECT rather than ASSERT, so every mismatching row of a table is reported in the same run,
// each tagged with its path.
void ExpectServed(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(cases[i].read(cases[i].path), cases[i].expected) << cases[i].path;
}

// The header line of /proc/swaps. Even an empty view serves it, so every swaps expectation starts
// with it.
const std::string kSwapsHeader = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";

class HostViewTest : public ::testing::Test {
protected:
    // Hands the emulator to the interposer, which then answers the file calls in this process.
    void Install(std::shared_ptr<Emulator> emulator) { emu::InstallEmulator(std::move(emulator)); }
    // Installs nullptr after each test, so the next test starts with no emulator, whatever the
    // previous one left installed.
    void TearDown() override { emu::InstallEmulator(nullptr); }
};

TEST_F(HostViewTest, TheExampleMachineIsServedAsTheKernelAndUdevShowIt) {
    Install(Emulator::FromTopologyFile(kExample));
    const Case cases[] = {
        {Listing, "/sys/class/scsi_host", "host0"},
        {Link, "/sys/class/scsi_host/host0",
         "../../devices/pci0000:00/0000:00:01.0/0000:03:00.0/host0/scsi_host/host0"},
        {Type, "/sys/class/scsi_host/host0", "link"},
        // Bare drives at slots 5 and 6 are the driver's targets 6 and 7 on
        // bus 0; the visible volume is target 0 on bus 1.
        {Listing, "/sys/bus/scsi/devices", "0:0:6:0 0:0:7:0 0:1:0:0"},
        {Listing, "/sys/bus/scsi/devices/0:1:0:0/block", "sda"},
        {Listing, "/sys/bus/scsi/devices/0:0:6:0/block", "sdb"},
        {Listing, "/sys/bus/scsi/devices/0:0:0:0/block", "ENOENT"},
        {Listing, "/sys/block", "sdb sdc sda"},
        {Listing, "/sys/block/sda", "dev holders sda1 sda2"},
        {Listing, "/sys/block/sda/holders", ""},
        {Contents, "/sys/block/sda/dev", "8:0\n"},
        {Contents, "/sys//block/./sdb/../sda/sda2/dev", "8:2\n"},
        {StdioContents, "/sys/block/sdb/sdb1/dev", "8:17\n"},
        {Type, "/sys/block/sda/sda1", "dir"},
        {Type, "/sys/block/sda/dev", "file"},
        {Readable, "/sys/block/sda/dev", "yes"},
        {Contents, "/sys/block/sdz/dev", "ENOENT"},
        {Readable, "/sys/block/sdz", "ENOENT"},
        {WriteOpen, "/sys/block/sda/dev", "EACCES"},
        {Link, "/sys/block/sda/dev", "EINVAL"},
        {Listing, "/sys/block/sda/dev", "ENOTDIR"},
        {Listing, "/dev/disk/by-id",
         "scsi-350a3d17000018080 scsi-350a3d17000018080-part1 wwn-0x50a3d17000018080 wwn-0x50a3d17000018080-part1 "
         "scsi-350a3d17000018088 wwn-0x50a3d17000018088 "
         "wwn-0x6a0f0c100000011e wwn-0x6a0f0c100000011e-part1 wwn-0x6a0f0c100000011e-part2 "
         "scsi-36a0f0c100000011e scsi-36a0f0c100000011e-part1 scsi-36a0f0c100000011e-part2"},
        {Link, "/dev/disk/by-id/wwn-0x6a0f0c100000011e", "../../sda"},
        {Link, "/dev/disk/by-id/wwn-0x6a0f0c100000011e-part2", "../../sda2"},
        {Type, "/dev/disk/by-id/wwn-0x6a0f0c100000011e", "link"},
        // The link leads to a node the view leaves alone: it leads nowhere.
        {FollowedType, "/dev/disk/by-id/wwn-0x6a0f0c100000011e", "ENOENT"},
        {StdioContents, "/proc/self/mountinfo", "22 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"},
        {Contents, "/proc/swaps", kSwapsHeader + "/dev/sdb1" + std::string(31, ' ') + "partition\t0\t\t0\t\t-2\n"},
        {Exclusive, "/dev/sda", "free"},
        {Exclusive, "/dev/sda2", "EBUSY"},
        {Exclusive, "/dev/sdb1", "EBUSY"},
        {Exclusive, "/dev/sdc", "free"},
    };
    ExpectServed(cases, std::size(cases));
}

// Host number and PCI address come from the description. Segment 1 becomes "pci0001:00", bus 0x41
// with device 0 and function 1 becomes "0001:41:00.1", and scsiHost 3 becomes "host3".
TEST_F(HostViewTest, EveryKindOfUseAndAnyPciAddressReachTheFiles) {
    // Inside this raw string, the JSON escape "\\x" is one backslash, so the mount point is
    // /srv/my data\x. In mountinfo the space is escaped as \040 and the backslash as \134. sdd is
    // marked busy and sdd1 has a holder, so both refuse the exclusive open. sdd2 is the swap
    // partition.
    Install(Emulator::FromTopologyText(R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {"scsiHost": 3},
        "pci": {"segment": 1, "bus": "0x41", "device": 0, "function": 1},
        "devices": [
          {"handle": 11, "blocks": 1000000, "os": {"block": "sdd", "dev": "8:48", "mount": "/srv/my data\\x",
           "fstype": "xfs", "holders": ["dm-1"], "busy": true, "byId": ["wwn-0x5000000000000d"],
           "partitions": [{"name": "sdd1", "dev": "8:49", "holders": ["md0"]}, {"name": "sdd2", "dev": "8:50", "swap": true}]}},
          {"handle": 12, "blocks": 1000000, "os": {"block": "sde", "dev": "8:64"}}],
        "physDisks": [{"number": 0, "handle": 12, "state": "HOT_SPARE"}]}]})"));
    const Case cases[] = {
        {Link, "/sys/class/scsi_host/host3", "../../devices/pci0001:00/0001:00:01.0/0001:41:00.1/host3/scsi_host/host3"},
        // The hot spare belongs to the RAID firmware: the host never sees it.
        {Listing, "/sys/block", "sdd"},
        {Listing, "/sys/bus/scsi/devices", "3:0:0:0"},
        {Listing, "/sys/block/sdd/holders", "dm-1"},
        {Link, "/sys/block/sdd/holders/dm-1", "../../dm-1"},
        {Listing, "/sys/block/sdd/sdd1/holders", "md0"},
        {Contents, "/proc/self/mountinfo", "22 1 8:48 / /srv/my\\040data\\134x rw,relatime - xfs /dev/sdd rw\n"},
        {Contents, "/proc/swaps", kSwapsHeader + "/dev/sdd2" + std::string(31, ' ') + "partition\t0\t\t0\t\t-2\n"},
        {Exclusive, "/dev/sdd", "EBUSY"},
        {Exclusive, "/dev/sdd1", "EBUSY"},
        {Exclusive, "/dev/sde", "ENOENT"},
    };
    ExpectServed(cases, std::size(cases));
}

// The default topology describes no host view, and a process whose emulator
// cannot be built has none: either way the real machine's disks stay out.
TEST_F(HostViewTest, WithoutADescriptionTheViewIsEmptyWhateverTheMachineHas) {
    // Runs the same table twice: once with the default topology installed and once with no
    // emulator at all. SCOPED_TRACE tells the two apart in any failure.
    for (bool withEmulator : {true, false}) {
        SCOPED_TRACE(withEmulator ? "default topology" : "no emulator");
        Install(withEmulator ? std::shared_ptr<Emulator>(Emulator::FromDefaultTopology()) : nullptr);
        // Even with nothing described, /proc/swaps still serves its header, and
        // /proc/self/mountinfo serves an empty file rather than failing.
        const Case cases[] = {
            {Listing, "/sys/class/scsi_host", ""},
            {Listing, "/sys/bus/scsi/devices", ""},
            {Listing, "/sys/block", ""},
            {Listing, "/dev/disk/by-id", ""},
            {Contents, "/proc/self/mountinfo", ""},
            {Contents, "/proc/swaps", kSwapsHeader},
            {Link, "/sys/class/scsi_host/host0", "ENOENT"},
            {Contents, "/sys/block/sda/dev", "ENOENT"},
        };
        ExpectServed(cases, std::size(cases));
    }
}

TEST_F(HostViewTest, TheViewComesFromTheSavedStateAndSurvivesAJsonRoundTrip) {
    auto example = Emulator::FromTopologyFile(kExample);
    const nlohmann::json once = emu::ModelToJson(example->model());
    // Serialising what was parsed back gives the same JSON, so the model survives a round trip
    // unchanged.
    EXPECT_EQ(emu::ModelToJson(emu::ModelFromJson(once)), once);
    EXPECT_EQ(once["adapters"][0]["os"]["scsiHost"], 0);
    // The second volume's second partition is the one mounted at "/". The first test sees it as
    // /dev/sda2 (8:2) in mountinfo.
    EXPECT_EQ(once["adapters"][0]["volumes"][1]["os"]["partitions"][1]["mount"], "/");
    // Absent stays absent: the default topology keeps its digest.
    EXPECT_EQ(emu::ModelToJson(Emulator::FromDefaultTopology()->model()).dump().find("\"os\""), std::string::npos);

    // mkdtemp replaces the X's in place, so the array then holds the directory it created.
    char pattern[] = "/tmp/quillarc-emu-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string state = std::string(pattern) + "/state.json";
    example->UseStateFile(state);
    // Drops the host view of the volume seen as sda, then commits the change to the state file.
    example->model().adapters[0].volumes[1].os.reset();
    example->Commit();
    // A fresh emulator is built from the same topology file but reads the saved state, so sda is
    // missing from /sys/block only if the view comes from the state and not from the topology.
    std::shared_ptr<Emulator> next(Emulator::FromTopologyFile(kExample));
    next->UseStateFile(state);
    Install(next);
    EXPECT_EQ(Listing("/sys/block"), "sdb sdc");
    // Removes the state file and the ".lock" file beside it first, because rmdir only removes an
    // empty directory.
    std::remove(state.c_str());
    std::remove((state + ".lock").c_str());
    rmdir(pattern);
}

}  // namespace
