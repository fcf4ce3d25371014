/*
 * Runs the real quillarc and quillarc-monitor binaries through the emulator launcher against one
 * scratch directory, and edits the emulated machine between runs. SwitchTopology writes
 * topology<n>.json and raises generation_, so Launch, and so every later run and ChangeMachine,
 * uses that topology and a fresh emu<n>.json state file. Each run gets the scratch directory as
 * XDG_STATE_HOME and working directory. The monitor also gets --state-dir, so its state persists
 * across runs. EventNames turns a run's standard error into event names.
 */
#include "tests/e2e/monitor/monitor_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "emu/emu.h"
#include "tests/support/run_program.h"

namespace monitortest {

MonitoredMachine::MonitoredMachine(const std::string& topology) {
    SwitchTopology(topology);
    // Called after SwitchTopology. A failure, such as the directory already existing, is not
    // checked.
    mkdir(StateDir().c_str(), 0755);
}

void MonitoredMachine::SwitchTopology(const std::string& topology) {
    topology_ = topology.empty() ? emu::Emulator::DefaultTopologyText() : topology;
    // The first call makes generation 1, so topology1.json is paired with emu1.json. A switch
    // starts a new, empty state file rather than reusing the old one.
    ++generation_;
    testsupport::WriteFile(dir_.File("topology" + std::to_string(generation_) + ".json"), topology_);
}

std::vector<std::string> MonitoredMachine::Launch(const std::string& program,
                                                  const std::vector<std::string>& args) const {
    const std::string n = std::to_string(generation_);
    // Everything after "--" is the program and its own arguments.
    std::vector<std::string> argv{QUILLARC_EMU_BIN, "--topology", dir_.File("topology" + n + ".json"),
                                  "--state",         dir_.File("emu" + n + ".json"), "--", program};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<EnvChange> MonitoredMachine::Env(int clock, const std::vector<EnvChange>& more) const {
    // A controller in FAULT fails at once rather than after its timeout.
    std::vector<EnvChange> env{{"XDG_STATE_HOME", dir_.path(), false},
                               {"QUILLARC_EMU_CLOCK", std::to_string(clock), false},
                               {"QUILLARC_EMU_TIME_SCALE", "0", false}};
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

ProgramResult MonitoredMachine::Quillarc(const std::vector<std::string>& args, const std::string& input,
                                         int clock) const {
    return testsupport::RunProgram(Launch(QUILLARC_BIN, args), input, Env(clock, {}), dir_.path());
}

ProgramResult MonitoredMachine::Monitor(const std::vector<std::string>& args, int clock,
                                        const std::vector<EnvChange>& env) const {
    // --state-dir goes ahead of the caller's arguments.
    std::vector<std::string> withState{"--state-dir", StateDir()};
    withState.insert(withState.end(), args.begin(), args.end());
    return testsupport::RunProgram(Launch(QUILLARC_MONITOR_BIN, withState), "", Env(clock, env), dir_.path());
}

pid_t MonitoredMachine::StartMonitor(const std::vector<std::string>& args, int clock, const std::string& errFile,
                                     const std::vector<EnvChange>& env) const {
    std::vector<std::string> withState{"--state-dir", StateDir()};
    withState.insert(withState.end(), args.begin(), args.end());
    // Both descriptors are closed here once StartProgram returns, so only the parent's copies are
    // released.
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid =
        testsupport::StartProgram(Launch(QUILLARC_MONITOR_BIN, withState), Env(clock, env), dir_.path(), nothing,
                                  nothing, err);
    close(err);
    close(nothing);
    return pid;
}

void MonitoredMachine::ChangeMachine(const std::function<void(emu::Model&)>& change) const {
    auto machine = emu::Emulator::FromTopologyText(topology_);
    // This is the same state file Launch passes as --state, so the edit is what the next run sees.
    machine->UseStateFile(dir_.File("emu" + std::to_string(generation_) + ".json"));
    change(machine->model());
    machine->Commit();
}

std::vector<std::string> EventNames(const std::string& err) {
    std::vector<std::string> names;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        // "<2>VolumeDegraded controller 0 ...": the monitor's own warnings
        // start "<4>quillarc-monitor:".
        if (line.size() < 4 || line[0] != '<' || line[2] != '>') continue;
        // For "<2>VolumeDegraded controller 0" this takes index 3 up to the first space, giving
        // "VolumeDegraded". If there is no space, the rest of the line is taken.
        const std::string name = line.substr(3, line.find(' ') - 3);
        if (name != "quillarc-monitor:") names.push_back(name);
    }
    return names;
}

std::string DefaultTopologyWithoutController1() {
    nlohmann::json topology = nlohmann::json::parse(emu::Emulator::DefaultTopologyText());
    // This removes index 1 of the adapters array, the second controller.
    topology["adapters"].erase(1);
    return topology.dump();
}

}  // namespace monitortest
