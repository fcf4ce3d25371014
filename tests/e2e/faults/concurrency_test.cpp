// Several administrators at once on one emulated machine: many launcher
// runs share a state file while they create and delete volumes, add hot
// spares, take disks offline and print reports. Whatever the interleaving,
// the final state must hold the effect of every command that reported
// success (no lost update) and stay readable (no torn file), also when a
// run is killed while it saves.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/emu_run.h"

namespace {

using testsupport::EmulatedMachine;
using testsupport::ProgramResult;

struct Job {
    std::vector<std::string> args;
    std::string input;
};

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The state a DISPLAY reports for the drive in 2:<slot>.
std::string DriveState(const std::string& display, int slot) {
    const std::string key = "  Slot #                                  : " + std::to_string(slot) + "\n";
    const size_t at = display.find(key);
    if (at == std::string::npos) return "";
    const size_t state = display.find("  State                                   : ", at);
    const size_t end = display.find('\n', state);
    return display.substr(state + 44, end - state - 44);
}

TEST(Concurrency, ManyRunsOnOneStateFileLoseNothing) {
    const std::vector<Job> burst = {
        {{"0", "deletevolume", "285", "noprompt"}, ""}, {{"0", "deletevolume", "286", "noprompt"}, ""},
        {{"0", "deletevolume", "285", "noprompt"}, ""}, {{"0", "deletevolume", "286", "noprompt"}, ""},
        {{"0", "create", "raid1", "max", "2:3", "2:4", "noprompt"}, ""},
        {{"0", "create", "raid1", "max", "2:8", "2:9", "noprompt"}, ""},
        {{"0", "create", "raid1", "max", "2:3", "2:4", "noprompt"}, ""},
        {{"0", "hotspare", "2:6"}, "YES\nNO\n"},
        {{"0", "hotspare", "2:7"}, "YES\nNO\n"},
        {{"0", "hotspare", "2:6"}, "YES\nNO\n"},
        {{"0", "setoffline", "2:0"}, "YES\n"},
        {{"0", "setoffline", "2:15"}, "YES\n"},
        {{"0", "display"}, ""}, {{"0", "display"}, ""}, {{"0", "display"}, ""}, {{"0", "display"}, ""},
        {{"0", "status"}, ""}, {{"0", "display"}, ""}, {{"0", "display"}, ""}, {{"0", "display"}, ""},
    };
    constexpr int kRounds = 4;
    size_t processes = 0, conflicts = 0, succeeded = 0, interrupted = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Every other round deletes nothing, so every spare added must
        // still be in use at its end.
        std::vector<Job> jobs;
        for (const Job& job : burst)
            if (round % 2 == 0 || job.args[1] != "deletevolume") jobs.push_back(job);
        EmulatedMachine machine;
        std::vector<ProgramResult> results(jobs.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < jobs.size(); ++i)
            threads.emplace_back([&, i] { results[i] = machine.Run(jobs[i].args, jobs[i].input); });
        for (auto& t : threads) t.join();
        processes += jobs.size();

        int deleted = 0, created = 0;
        std::vector<int> spares;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const auto& r = results[i];
            const std::string& command = jobs[i].args[1];
            ASSERT_TRUE(r.exitStatus == 0 || r.exitStatus == 1) << command << "\n" << r.out << r.err;
            EXPECT_EQ(r.err, "") << command;
            const bool ok = r.exitStatus == 0;
            succeeded += ok;
            if (command == "display" || command == "status") {
                // A report may meet a volume that went away while it read:
                // then it fails, and says so.
                interrupted += !ok;
                continue;
            }
            conflicts += !ok;
            if (!ok) continue;
            if (command == "deletevolume") ++deleted;
            if (command == "create") ++created;
            if (command == "hotspare") spares.push_back(std::stoi(jobs[i].args[2].substr(2)));
        }
        const auto final = machine.Run({"0", "display"});
        ASSERT_EQ(final.exitStatus, 0) << final.out << final.err;
        EXPECT_EQ(final.err, "");
        // Every volume is there or gone exactly as the successful runs say.
        EXPECT_EQ(static_cast<int>(Count(final.out, "  Volume ID ")), 2 - deleted + created) << final.out;
        // A spare added stays a spare, or became a member rebuilding a
        // volume a disk of which went offline; only deleting that volume
        // makes it Ready again.
        if (deleted == 0) {
            for (int slot : spares) EXPECT_NE(DriveState(final.out, slot), "Ready (RDY)") << "2:" << slot;
        }
    }
    std::printf("concurrency: %zu processes, %zu succeeded, %zu changes refused after a conflicting change, "
                "%zu reports interrupted by a change\n",
                processes, succeeded, conflicts, interrupted);
}

// Killing a run at any moment, saving included, leaves a state file that
// reads back as the state before or after that run's change.
int Temporaries(const EmulatedMachine& machine) {
    int n = 0;
    DIR* d = opendir(machine.dir().path().c_str());
    while (const dirent* e = readdir(d)) n += std::string(e->d_name).find("state.json.tmp.") == 0;
    closedir(d);
    return n;
}

TEST(Concurrency, KilledWhileSavingLeavesAReadableState) {
    EmulatedMachine machine;
    ASSERT_EQ(machine.Run({"0", "bootir", "286"}).exitStatus, 0);
    // What a run killed between writing its temporary and renaming it
    // leaves behind: half a file beside the whole one.
    const std::string planted = machine.dir().File("state.json.tmp.999999");
    testsupport::WriteFile(planted, "{\"format\": \"quillarc-emu st");
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);
    std::mt19937 random(20);
    int kills = 0, leftovers = 0;
    for (int i = 0; i < 24; ++i) {
        const std::string volume = i % 2 ? "286" : "285";
        const pid_t pid = testsupport::StartProgram(
            {QUILLARC_EMU_BIN, "--state", machine.dir().File("state.json"), "--", QUILLARC_BIN, "0", "bootir", volume},
            {{"XDG_STATE_HOME", machine.dir().path()}}, machine.dir().path(), 0, devNull, 2);
        ASSERT_GE(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 150000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        kills += WIFSIGNALED(status);
        leftovers += Temporaries(machine) > (access(planted.c_str(), F_OK) == 0 ? 1 : 0);
        const auto after = machine.Run({"0", "display"});
        ASSERT_EQ(after.exitStatus, 0) << after.out << after.err;
        EXPECT_EQ(after.err, "");
        EXPECT_EQ(Count(after.out, "  Volume ID "), 2u);
    }
    // The next run that saves clears what dead runs left.
    ASSERT_EQ(machine.Run({"0", "bootir", "285"}).exitStatus, 0);
    EXPECT_EQ(Temporaries(machine), 0);
    close(devNull);
    std::printf("killed runs: %d of 24, %d of them in the middle of a save (temporary left behind)\n", kills,
                leftovers);
}

}  // namespace
