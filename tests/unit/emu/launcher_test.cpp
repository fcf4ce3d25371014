// The launcher and the preload shim in real processes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "emu/persist/model_json.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ProgramResult;
using testsupport::RunProgram;

// Each test gets its own temporary directory, holding both the state file and XDG_STATE_HOME.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillarc-emu-launch-XXXXXX";
        // mkdtemp edits the local array in place. Its result is copied into dir_ before the array
        // goes out of scope.
        dir_ = mkdtemp(pattern);
        state_ = dir_ + "/state.json";
    }
    // Builds the command line as the launcher binary, then "--state" with the fixture's file (or
    // the one given), then the test's arguments. Each run gets empty standard input.
    ProgramResult Run(std::vector<std::string> args, const std::string& state = "") {
        std::vector<std::string> argv = {QUILLARC_EMU_BIN, "--state", state.empty() ? state_ : state};
        argv.insert(argv.end(), args.begin(), args.end());
        // Never the user's own state directory, whatever a test forgets.
        return RunProgram(argv, "", {{"XDG_STATE_HOME", dir_}});
    }
    std::string dir_, state_;
};

TEST_F(Launcher, ServesTheTopologysNodesAndNoOthers) {
    // The default topology serves /dev/qvs3ctl. The other control node names are expected to be
    // absent, even where the real machine might have them.
    ProgramResult served = Run({"--", EMU_PROBE_BIN, "open", "/dev/qvs3ctl"});
    EXPECT_EQ(served.out, "opened\n");
    for (const char* node : {"/dev/qvs2ctl", "/dev/qvs2ctl_wd", "/dev/kovrictl"}) {
        ProgramResult absent = Run({"--", EMU_PROBE_BIN, "open", node});
        EXPECT_EQ(absent.out, "No such file or directory\n") << node;
    }
    // A path the topology does not describe goes through to the real file, so /dev/null still
    // opens.
    ProgramResult other = Run({"--", EMU_PROBE_BIN, "open", "/dev/null"});
    EXPECT_EQ(other.out, "opened\n");
}

// Each spelling of a path, with "..", ".", doubled slashes, or openat with a directory and a
// relative name, must resolve to the same node, for served and absent nodes alike.
TEST_F(Launcher, EveryWayOfNamingANodeReachesTheEmulator) {
    const struct {
        std::vector<std::string> probe;
        std::string out;
    } cases[] = {
        {{"open", "/dev/../dev/qvs3ctl"}, "opened\n"},
        {{"open", "//dev/./qvs3ctl"}, "opened\n"},
        {{"openat", "/dev", "qvs3ctl"}, "opened\n"},
        {{"openat", "/", "dev/qvs3ctl"}, "opened\n"},
        {{"openat", "/dev", "qvs2ctl"}, "No such file or directory\n"},
        {{"openat", "/dev", "null"}, "opened\n"},
        {{"fopen", "/dev/qvs3ctl"}, "opened, firmware 11000300\n"},
        {{"fopen", "/dev/../dev/qvs2ctl"}, "No such file or directory\n"},
    };
    // Each case runs as its own launcher process with a fresh command line.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--", EMU_PROBE_BIN};
        args.insert(args.end(), c.probe.begin(), c.probe.end());
        ProgramResult r = Run(args);
        EXPECT_EQ(r.out, c.out) << c.probe[0] << " " << c.probe[1];
    }
}

TEST_F(Launcher, SetupErrorsAreOneLineNamingTheFile) {
    // A directory at the lock file's path makes the lock impossible to take, so the run fails and
    // the error names the lock path.
    mkdir((dir_ + "/locked.json.lock").c_str(), 0700);
    const struct {
        std::string state;
        std::string names;
    } refused[] = {
        {dir_ + "/nodir/x.json", dir_ + "/nodir/x.json"},
        {dir_ + "/locked.json", dir_ + "/locked.json.lock"},
    };
    for (const auto& c : refused) {
        // Exit status 2, nothing on standard output because the probe never ran, exactly one line
        // on standard error, beginning with the launcher's prefix and naming the file.
        ProgramResult r = Run({"--", EMU_PROBE_BIN, "facts"}, c.state);
        EXPECT_EQ(r.exitStatus, 2) << c.state;
        EXPECT_EQ(r.out, "") << c.state;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("quillarc-emu: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    }
    // Spoilt while the program runs: its requests fail, and the reason is told once.
    ProgramResult spoilt = Run({"--", EMU_PROBE_BIN, "spoil", state_});
    // The probe spoils the state file between requests: its first ioctl reports 0, and each later
    // one reports 5.
    EXPECT_EQ(spoilt.out, "ioctl 0\nioctl 5\nioctl 5\n");
    EXPECT_EQ(std::count(spoilt.err.begin(), spoilt.err.end(), '\n'), 1) << spoilt.err;
    // The single stderr line starts with the corrupt-state message naming the spoilt file.
    EXPECT_EQ(spoilt.err.rfind("quillarc-emu: state file " + state_ + " is corrupt", 0), 0u) << spoilt.err;
}

// The probe duplicates a served descriptor and uses it, then checks that the closed one is no
// longer usable.
TEST_F(Launcher, DuplicatedDescriptorsWorkAndClosedOnesAreGone) {
    ProgramResult r = Run({"--", EMU_PROBE_BIN, "facts"});
    EXPECT_EQ(r.out, "ioctl 0 firmware 11000300\nafter close 9\n");  // EBADF
    EXPECT_EQ(r.exitStatus, 0);
}

TEST_F(Launcher, UnusableTopologyOrStateGivesOneErrorLineAndLeavesTheFileAlone) {
    std::string topology = dir_ + "/bad-topology.json";
    // A "phys" field on the adapter makes the topology unusable. The single error line must name
    // that field.
    std::ofstream(topology) << "{\"adapters\": [{\"node\": \"/dev/qvs3ctl\", \"phys\": 0}]}";
    ProgramResult badTopology = Run({"--topology", topology, "--", EMU_PROBE_BIN, "facts"});
    EXPECT_NE(badTopology.exitStatus, 0);
    EXPECT_EQ(badTopology.out, "");
    EXPECT_EQ(std::count(badTopology.err.begin(), badTopology.err.end(), '\n'), 1) << badTopology.err;
    EXPECT_NE(badTopology.err.find("phys"), std::string::npos);

    // A state file cut off mid-key. The launcher must refuse it and leave its bytes as they were,
    // which is checked by reading the file back.
    const std::string cutShort = "{\n \"format\": \"quillarc-emu state 1\",\n \"mod";
    std::ofstream(state_) << cutShort;
    ProgramResult badState = Run({"--", EMU_PROBE_BIN, "facts"});
    EXPECT_NE(badState.exitStatus, 0);
    EXPECT_EQ(badState.out, "");
    EXPECT_EQ(std::count(badState.err.begin(), badState.err.end(), '\n'), 1) << badState.err;
    std::ifstream in(state_);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), cutShort);

    // With --reset, the same unreadable state no longer stops the run.
    ProgramResult reset = Run({"--reset", "--", EMU_PROBE_BIN, "facts"});
    EXPECT_EQ(reset.exitStatus, 0) << reset.err;
}

// Reads a whole file. A file that cannot be opened gives "", because the iterator starts at end of
// stream.
std::string Contents(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(Launcher, AResetRemovesOnlyAStateFileNeverThroughALink) {
    const std::string topology = dir_ + "/machine.json", notes = dir_ + "/notes.txt";
    std::ofstream(topology) << "{\"adapters\": [{\"node\": \"/dev/qvs3ctl\"}]}";
    std::ofstream(notes) << "my notes\n";
    // Writes one slot once to produce a genuine state file, whose bytes are kept to check later
    // that nothing harmed it.
    ASSERT_EQ(Run({"--", EMU_PROBE_BIN, "slot", "3", "1"}).exitStatus, 0);  // a real state file
    const std::string saved = Contents(state_);
    ASSERT_NE(saved, "");
    const std::string link = dir_ + "/link.json";
    const struct {
        std::string state;     // what --state names
        std::string kept;      // the file that must survive
        std::string linksTo;  // state is made a link to this
        std::string says;
    } cases[] = {
        {topology, topology, "", "is not an emulator state file"},
        {notes, notes, "", "is not an emulator state file"},
        {link, notes, notes, "is a symbolic link"},
        {link, state_, state_, "is a symbolic link"},
        {"link.json", state_, state_, "is a symbolic link"},  // relative, from the working directory
    };
    for (const auto& c : cases) {
        // In the link cases, dir_/link.json is made a symbolic link to the file that must survive.
        if (!c.linksTo.empty()) {
            ASSERT_EQ(symlink(c.linksTo.c_str(), link.c_str()), 0);
        }
        const std::string before = Contents(c.kept);
        // The advice given without --reset must not lead to a loss either.
        ProgramResult refused = RunProgram({QUILLARC_EMU_BIN, "--state", c.state, "--", EMU_PROBE_BIN, "facts"}, "",
                                           {{"XDG_STATE_HOME", dir_}}, dir_);
        EXPECT_EQ(refused.err.find("--reset"), std::string::npos) << refused.err;
        // A refused file gets no lock file beside it; a run keeps its own.
        const std::string lock = (c.state[0] == '/' ? "" : dir_ + "/") + c.state + ".lock";
        const bool locked = access(lock.c_str(), F_OK) == 0;
        // A lock file exists exactly when the run without --reset succeeded.
        EXPECT_EQ(locked, refused.exitStatus == 0) << lock << "\n" << refused.err;
        // A reset of each such path must be refused: exit status 2, one line with the reason, the
        // kept file byte for byte unchanged, and the lock left as found.
        ProgramResult reset = RunProgram({QUILLARC_EMU_BIN, "--state", c.state, "--reset"}, "",
                                         {{"XDG_STATE_HOME", dir_}}, dir_);
        EXPECT_EQ(reset.exitStatus, 2) << c.state;
        EXPECT_EQ(std::count(reset.err.begin(), reset.err.end(), '\n'), 1) << reset.err;
        EXPECT_NE(reset.err.find(c.says), std::string::npos) << reset.err;
        EXPECT_EQ(Contents(c.kept), before) << c.state;
        EXPECT_EQ(access(lock.c_str(), F_OK) == 0, locked) << lock;
        // The link itself must still exist after the refused reset. It is then removed, so the
        // next case can create it again.
        if (!c.linksTo.empty()) {
            struct stat st;
            EXPECT_EQ(lstat(link.c_str(), &st), 0);
            unlink(link.c_str());
        }
    }
    // A plain reset of the fixture's real state file succeeds and removes it.
    EXPECT_EQ(Run({"--reset"}).exitStatus, 0);
    EXPECT_NE(access(state_.c_str(), F_OK), 0);
}

TEST_F(Launcher, TwoConcurrentRunsLoseNoChangeAndLeaveAValidFile) {
    const int writes = 40;
    ProgramResult a, b;
    // Two launchers share one state file, each writing its own slot 40 times from its own thread.
    std::thread first([&] { a = Run({"--", EMU_PROBE_BIN, "slot", "5", std::to_string(writes)}); });
    std::thread second([&] { b = Run({"--", EMU_PROBE_BIN, "slot", "6", std::to_string(writes)}); });
    first.join();
    second.join();
    EXPECT_EQ(a.out, "done\n") << a.err;
    EXPECT_EQ(b.out, "done\n") << b.err;
    std::ifstream in(state_);
    nlohmann::json doc = nlohmann::json::parse(in);
    // The state file holds the model under its "model" key.
    emu::Model m = emu::ModelFromJson(doc["model"]);
    const auto& controls = m.adapters[0].enclosures[1].slotControl;
    // Both slots end at the count of writes, so neither run's final change was overwritten by the
    // other's save.
    EXPECT_EQ(controls.at(5), static_cast<uint32_t>(writes));
    EXPECT_EQ(controls.at(6), static_cast<uint32_t>(writes));
}

TEST_F(Launcher, DefaultStateLivesUnderXdgStateHome) {
    // With no --state, the launcher picks a default file under XDG_STATE_HOME.
    ProgramResult r = RunProgram({QUILLARC_EMU_BIN, "--", EMU_PROBE_BIN, "slot", "3", "1"}, "",
                                 {{"XDG_STATE_HOME", dir_}});
    EXPECT_EQ(r.out, "done\n") << r.err;
    // Counts the "default-...json" names in the launcher's directory through the shell. Exactly
    // one is expected.
    ProgramResult list = RunProgram({"/bin/sh", "-c", "ls " + dir_ + "/quillarc-emu | grep -c '^default-.*json$'"});
    EXPECT_EQ(list.out, "1\n");
}

}  // namespace
