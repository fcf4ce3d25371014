// Topology and state files: what loads, what is refused, and what survives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>

#include "emu/layouts/wire.h"
#include "emu/persist/model_json.h"
#include "emu/persist/state_store.h"
#include "tests/unit/emu/emu_test_util.h"

namespace {

using namespace emu;
using namespace emutest;

std::string TempDir() {
    char pattern[] = "/tmp/quillarc-emu-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    // Makes a fresh directory for one test's state files. mkdtemp rewrites the XXXXXX in place, so
    // the pattern must be a writable local array. If the call fails, the test uses /tmp itself.
    return dir ? dir : "/tmp";
}

// Changes a page, an enclosure slot field and the fault list, then serialises, parses back and
// serialises again. Both JSON documents must match, so any field that is lost or altered on the
// way shows as a difference.
TEST(Topology, ModelSurvivesAJsonRoundTrip) {
    auto e = Emulator::FromDefaultTopology();
    // Change a little of everything a run can change.
    PageRead bios = ReadPage(*e, 0, 0x02, 2, 0, 0);
    bios.page[56] = 0;
    ASSERT_EQ(WritePage(*e, 0, bios.page, 2), 0);
    // These are set in the model directly, not through a request, so the serialiser must pick up
    // whatever the model holds.
    e->model().adapters[0].enclosures[1].slotControl[4] = 0x20000;
    e->model().adapters[0].faults.push_back(FaultRule{});
    nlohmann::json once = ModelToJson(e->model());
    Model back = ModelFromJson(once);
    EXPECT_EQ(ModelToJson(back), once);
    // After the write, byte 56 reads 0 in the current copy and still 6 in the nvram copy, so
    // ModelFromJson must restore each copy from its own field.
    EXPECT_EQ(back.adapters[0].pages.at(PageId{2, 2, 0}).current[56], 0);
    EXPECT_EQ(back.adapters[0].pages.at(PageId{2, 2, 0}).nvram[56], 6);
}

// Each broken topology must be refused with a TopologyError whose text holds the given fragment
// and fits on one line. A text that is accepted is reported together with its JSON.
TEST(Topology, BadTopologiesAreRefusedWithOneLineNamingTheElement) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // The fragments show the rules. A number outside double range, such as 1e999, counts as
    // invalid JSON. Handles may not repeat across devices and a missing drive's disk. Expanders
    // may not form a parent loop or hang from a device or an unknown handle. A device's os block
    // needs os.scsiHost on its adapter.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "iocNumber": 1e999}]})", "not valid JSON"},
        {R"({"adapters": []})", "non-empty"},
        {R"({"adapters": [{"node": "/dev/sda"}]})", "adapters[0].node"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "devicez": []}]})", "unknown field \"devicez\""},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "devices": [{"handle": 9}]}]})", "needs a capacity"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "devices": [{"handle": 9, "blocks": 9, "enclosure": 4}]}]})",
         "devices[0].enclosure"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "devices": [{"handle": 9, "blocks": 9}, {"handle": 9, "blocks": 9}]}]})",
         "used twice"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "pci": {"bus": "0x1G"}}]})", "pci.bus"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "expanders": [{"handle": 9, "parent": 9}],
              "devices": [{"handle": 11, "blocks": 9, "parent": 9}]}]})",
         "expanders[0].parent: expander 9 is its own ancestor"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "expanders": [{"handle": 8}, {"handle": 9, "parent": 12},
              {"handle": 12, "parent": 9}], "devices": [{"handle": 11, "blocks": 9, "parent": 12}]}]})",
         "expanders[1].parent: expander 9 is its own ancestor"},
        // The chain ends at the IO unit, never at a drive or nowhere.
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "expanders": [{"handle": 9}, {"handle": 10, "parent": 7}],
              "devices": [{"handle": 11, "blocks": 9, "parent": 10}]}]})",
         "expanders[1].parent: expander 10 hangs from handle 7, which is no expander"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "expanders": [{"handle": 9, "parent": 11}],
              "devices": [{"handle": 11, "blocks": 9}]}]})",
         "expanders[0].parent: expander 9 hangs from handle 11, which is a device"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "iocNumber": 300}]})", "out of range"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "volumes": [{"handle": 99, "members": [{"physDisk": 0}]}]}]})",
         "no physical disk 0"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "irFirmware": false, "physDisks": [{"number": 0, "handle": 9}],
              "devices": [{"handle": 9, "blocks": 9}]}]})", "need IR firmware"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "settings": {"bootDevice": {"volume": 5}}}]})", "bootDevice.volume"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "devices": [{"handle": 9, "blocks": 9, "protocol": "FC"}]}]})",
         "unknown value \"FC\""},
        // The handle a missing drive's disk keeps is no other device's.
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "devices": [{"handle": 9, "blocks": 9}],
              "physDisks": [{"number": 0, "handle": 9, "missingDrive": {"handle": 9, "blocks": 9}}]}]})",
         "physDisks[0]: handle 9 is used twice"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "physDisks": [{"number": 0, "handle": 9,
              "missingDrive": {"handle": 8, "blocks": 9}}]}]})", "physDisks[0].missingDrive.handle"},
        // The host's view of the disks: names become path words, numbers
        // are the kernel's, and nothing may stand for two things.
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {"scsiHost": -1}}]})", "adapters[0].os.scsiHost"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {"scsiHost": 0}}, {"node": "/dev/qvs2ctl", "os": {"scsiHost": 0}}]})",
         "adapters[1].os.scsiHost: host 0 is used twice"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "devices": [{"handle": 9, "blocks": 9, "os": {"block": "sda", "dev": "8:0"}}]}]})",
         "devices[0].os: the adapter has no os.scsiHost"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [{"handle": 9, "blocks": 9,
              "os": {"block": "../sda", "dev": "8:0"}}]}]})", "devices[0].os.block: \"../sda\""},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [{"handle": 9, "blocks": 9,
              "os": {"block": "sda", "dev": "8-0"}}]}]})", "devices[0].os.dev: \"8-0\" is not major:minor"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [{"handle": 9, "blocks": 9,
              "os": {"block": "sda", "dev": "8:0", "byId": ["wwn-1/../x"]}}]}]})", "os.byId[0]"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [{"handle": 9, "blocks": 9,
              "os": {"block": "sda", "dev": "8:0", "partitions": [{"name": "sdb1", "dev": "8:1"}]}}]}]})",
         "partitions[0].name: \"sdb1\" does not start with the disk's name \"sda\""},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [{"handle": 9, "blocks": 9,
              "os": {"block": "sda", "dev": "8:0", "mount": "data", "fstype": "ext4"}}]}]})",
         "os.mount: \"data\" is not an absolute path"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [{"handle": 9, "blocks": 9,
              "os": {"block": "sda", "dev": "8:0", "mount": "/"}}]}]})", "os.fstype: needed with mount"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [{"handle": 9, "blocks": 9,
              "os": {"block": "sda", "dev": "8:0", "mount": ""}}]}]})", "os.mount: expected a non-empty string or null"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [{"handle": 9, "blocks": 9,
              "os": {"block": "sda", "dev": "8:0", "swapp": true}}]}]})", "unknown field \"swapp\""},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [
              {"handle": 9, "blocks": 9, "os": {"block": "sda", "dev": "8:0"}},
              {"handle": 10, "blocks": 9, "os": {"block": "sdb", "dev": "8:16", "partitions": [{"name": "sdb1", "dev": "8:0"}]}}]}]})",
         "devices[1].os.partitions[0].dev: \"8:0\" is used twice"},
        {R"({"adapters": [{"node": "/dev/qvs3ctl", "os": {}, "devices": [{"handle": 9, "blocks": 9, "enclosureProcessor": true,
              "os": {"block": "sda", "dev": "8:0"}}]}]})", "an enclosure processor has no block device"},
    };
    // An exception of any other type escapes the catch, and gtest then fails the whole test rather
    // than one case.
    for (const auto& c : cases) {
        try {
            Emulator::FromTopologyText(c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const TopologyError& err) {
            std::string what = err.what();
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

// Three emulators use the same file one after another, each destroyed at the end of its block. The
// first writes a value, the second finds it and resets, and the third finds the default again.
TEST(StateFile, ChangesSurviveIntoTheNextRunAndResetForgetsThem) {
    std::string dir = TempDir();
    std::string path = dir + "/state.json";
    {
        auto e = Emulator::FromDefaultTopology();
        e->UseStateFile(path);
        PageRead log = ReadPage(*e, 0, 0x0F, 0, 0x14, 0);
        Put16(log.page, 16, 1);
        // The next emulator is built from the default topology, so it can only learn this value
        // from the state file.
        ASSERT_EQ(WritePage(*e, 0, log.page, 2), 0);
    }
    {
        auto e = Emulator::FromDefaultTopology();
        e->UseStateFile(path);
        EXPECT_EQ(Get16(ReadPage(*e, 0, 0x0F, 0, 0x14, 0).page, 16), 1);
        e->Reset();
    }
    auto e = Emulator::FromDefaultTopology();
    e->UseStateFile(path);
    // A fresh default emulator reads 4 here, which shows the 1 written earlier was forgotten.
    EXPECT_EQ(Get16(ReadPage(*e, 0, 0x0F, 0, 0x14, 0).page, 16), 4);
}

// Neither emulator is rebuilt, so b must read the file again at its next request. It cannot answer
// from what it loaded in UseStateFile.
TEST(StateFile, ASecondEmulatorSeesTheFirstOnesChangesAtItsNextRequest) {
    std::string path = TempDir() + "/state.json";
    auto a = Emulator::FromDefaultTopology();
    auto b = Emulator::FromDefaultTopology();
    a->UseStateFile(path);
    b->UseStateFile(path);
    PageRead bios = ReadPage(*a, 0, 0x02, 2, 0, 0);
    bios.page[28] = 0;
    ASSERT_EQ(WritePage(*a, 0, bios.page, 4), 0);
    EXPECT_EQ(ReadPage(*b, 0, 0x02, 2, 0, 0).page[28], 0);
}

// Once the lock file is unlinked and another process creates and locks a new one under the same
// name, a request must lock the file now at the path. If it used the descriptor it still holds,
// each process would lock a different file.
TEST(StateFile, ALockFileRemovedUnderARunningProcessIsTakenAgainAtThePath) {
    const std::string path = TempDir() + "/state.json";
    auto e = Emulator::FromDefaultTopology();
    e->UseStateFile(path);  // holds a descriptor of the lock file from here on
    ASSERT_EQ(::unlink((path + ".lock").c_str()), 0);
    // A process started now locks a new file at the path; this one must wait for it.
    const int other = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // The request thread writes done while the test thread reads it, hence atomic.
    std::atomic<bool> done{false};
    std::thread request([&] {
        ReadPage(*e, 0, 0x02, 2, 0, 0);
        done = true;
    });
    // The request gets 200 ms to finish if it ignored the new lock. If it is still running then,
    // it is waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done);
    ::flock(other, LOCK_UN);
    request.join();
    EXPECT_TRUE(done);
    ::close(other);
}

// A directory at this process's temporary name makes the save fail. The test then expects the
// write to throw, the page to keep its old value, the temporary with a numeric suffix to be gone
// and the one with a non-numeric suffix to stay.
TEST(StateFile, AFailedSaveLeavesNothingInTheProcessAndStaleTemporariesGo) {
    const std::string path = TempDir() + "/state.json";
    auto e = Emulator::FromDefaultTopology();
    e->UseStateFile(path);
    const std::string stale = path + ".tmp.999999999", other = path + ".tmp.keep";
    std::ofstream(stale) << "half a file";
    std::ofstream(other) << "not ours";
    // This process's own temporary file cannot be written: the save fails.
    const std::string mine = path + ".tmp." + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
    PageRead bios = ReadPage(*e, 0, 0x02, 2, 0, 0);
    // The byte must start non-zero, or the later check that it was left unchanged would prove
    // nothing.
    ASSERT_NE(bios.page[28], 0);
    bios.page[28] = 0;
    EXPECT_THROW(WritePage(*e, 0, bios.page, 4), TopologyError);
    EXPECT_NE(ReadPage(*e, 0, 0x02, 2, 0, 0).page[28], 0);  // the change was never saved
    EXPECT_NE(::access(stale.c_str(), F_OK), 0);
    EXPECT_EQ(::access(other.c_str(), F_OK), 0);
    ::rmdir(mine.c_str());
    // Once the directory is gone, the same write succeeds. The failed save left nothing that
    // blocks later saves.
    EXPECT_EQ(WritePage(*e, 0, bios.page, 4), 0);
    EXPECT_EQ(ReadPage(*e, 0, 0x02, 2, 0, 0).page[28], 0);
}

// Each bad file is checked three ways. Validate must throw with the expected words and advise
// --reset only for a file in the emulator's format. UseStateFile must throw without touching the
// file. Reset must remove only files of that format and refuse the rest.
TEST(StateFile, UnusableStateFilesAreReportedNotReplaced) {
    std::string dir = TempDir();
    auto e = Emulator::FromDefaultTopology();
    // A file that is not a state file is somebody else's: neither the
    // message nor a reset may treat it as one.
    struct Case {
        const char* content;
        const char* mentions;
        bool ours;  // a reset removes it, and the message advises one
    };
    // A file that names the state format exactly stays ours even when it is cut short, lacks its
    // model or was made for another topology. A longer format string, a non-object, a topology
    // file or non-string fields make it somebody else's.
    const Case cases[] = {
        {"", "corrupt", true},
        {"{\n \"format\": \"quillarc-emu state 1\",\n \"model\": {\n  \"adap", "corrupt", true},
        {R"({"format": "quillarc-emu state 1", "model": {"adapters": [{"iocNumber": 1e999}]}})", "corrupt", true},
        {R"({"format": "quillarc-emu state 1", "topology": "0000", "model": {}})", "another topology", true},
        {R"({"format": "quillarc-emu state 1"})", "corrupt", true},
        {"{ not json", "not an emulator state file", false},
        {"{\"format\": \"quillarc-emu state 1 and more\"", "not an emulator state file", false},
        {"my notes\n", "not an emulator state file", false},
        {R"({"adapters": [{"node": "/dev/qvs3ctl"}]})", "not an emulator state file", false},
        {R"({"format": 1, "topology": 2, "model": {}})", "not an emulator state file", false},
        {R"(["format", "topology"])", "not an emulator state file", false},
        {R"({"format": "something else"})", "not an emulator state file", false},
    };
    for (const auto& c : cases) {
        std::string path = dir + "/bad.json";
        std::ofstream(path) << c.content;
        try {
            // The digest identifies this emulator's topology. A file whose topology field differs
            // from it is reported as made for another topology.
            StateStore::Validate(path, e->digest());
            ADD_FAILURE() << c.content;
        } catch (const TopologyError& err) {
            EXPECT_NE(std::string(err.what()).find(c.mentions), std::string::npos) << err.what();
            EXPECT_EQ(std::string(err.what()).find("--reset") != std::string::npos, c.ours) << err.what();
        }
        // The bytes read back right after this must equal what was written, so UseStateFile
        // neither rewrote nor truncated the file.
        EXPECT_THROW(e->UseStateFile(path), TopologyError);
        std::ifstream in(path);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, c.content);
        if (c.ours) {
            EXPECT_NO_THROW(StateStore(path, e->digest()).Reset()) << c.content;
            EXPECT_NE(::access(path.c_str(), F_OK), 0) << c.content;
        } else {
            EXPECT_THROW(StateStore(path, e->digest()).Reset(), TopologyError) << c.content;
            EXPECT_EQ(::access(path.c_str(), F_OK), 0) << c.content;
        }
    }
}

// Reset removes only a state file at the path itself. A symbolic link, whatever it names, and a
// directory are refused and left in place.
TEST(StateFile, AResetRemovesNoLinkNorWhatALinkNames) {
    const std::string dir = TempDir();
    auto e = Emulator::FromDefaultTopology();
    const std::string state = dir + "/state.json", victim = dir + "/victim";
    e->UseStateFile(state);
    e->Reset();  // nothing there yet: nothing to remove
    PageRead bios = ReadPage(*e, 0, 0x02, 2, 0, 0);
    bios.page[28] = 0;
    ASSERT_EQ(WritePage(*e, 0, bios.page, 4), 0);  // a real state file now
    // The victim is not a state file, so removing it through the link would destroy something the
    // emulator never wrote.
    std::ofstream(victim) << "root:x:0:0\n";
    ASSERT_EQ(::mkdir((dir + "/directory").c_str(), 0700), 0);
    // A link to a state file is refused as well: the link is not the file.
    for (const std::string& target : {victim, state, dir + "/directory"}) {
        const std::string link = dir + "/link.json";
        // The link is made afresh for each target and unlinked at the end of the loop, so the name
        // is always free here.
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        try {
            StateStore(link, e->digest()).Reset();
            ADD_FAILURE() << target;
        } catch (const TopologyError& err) {
            // The whole message is compared, and it names the link's path, not its target.
            EXPECT_EQ(std::string(err.what()), "state file " + link + " is a symbolic link; not removed");
        }
        struct stat st;
        // lstat looks at the link without following it, so this shows the link survived. access on
        // the target's own path shows the target did too.
        EXPECT_EQ(::lstat(link.c_str(), &st), 0) << target;
        EXPECT_EQ(::access(target.c_str(), F_OK), 0) << target;
        ::unlink(link.c_str());
    }
    EXPECT_THROW(StateStore(dir + "/directory", e->digest()).Reset(), TopologyError);
    EXPECT_EQ(::access((dir + "/directory").c_str(), F_OK), 0);
    EXPECT_EQ(::access(state.c_str(), F_OK), 0);
    // The emulator's own Reset still removes the real file, so the refusals above came from the
    // link and the directory, not from this file.
    e->Reset();
    EXPECT_NE(::access(state.c_str(), F_OK), 0);
}

}  // namespace
