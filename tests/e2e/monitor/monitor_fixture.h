// One emulated machine for quillarc-monitor: the real quillarc and the real
// monitor run against it through the launcher, sharing its state file, with
// the adapters' clock set for each run; the monitor keeps its own state
// directory, so that runs compare with each other as a cron job's would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "emu/model/model.h"
#include "tests/support/emu_run.h"

namespace monitortest {

using testsupport::EnvChange;
using testsupport::ProgramResult;

class MonitoredMachine {
public:
    // topology empty: the built-in default topology.
    explicit MonitoredMachine(const std::string& topology = "");

    ProgramResult Quillarc(const std::vector<std::string>& args, const std::string& input, int clock) const;
    ProgramResult Monitor(const std::vector<std::string>& args, int clock, const std::vector<EnvChange>& env = {}) const;
    // Starts the monitor without waiting; standard error goes to errFile.
    pid_t StartMonitor(const std::vector<std::string>& args, int clock, const std::string& errFile,
                       const std::vector<EnvChange>& env = {}) const;

    // Changes the emulated machine between runs, as the firmware would.
    void ChangeMachine(const std::function<void(emu::Model&)>& change) const;
    // From now on the machine is this topology (another emulator state):
    // what the monitor sees when a controller goes or comes back.
    void SwitchTopology(const std::string& topology);

    const testsupport::ScratchDir& dir() const { return dir_; }
    std::string StateDir() const { return dir_.File("monitor"); }

private:
    std::vector<std::string> Launch(const std::string& program, const std::vector<std::string>& args) const;
    std::vector<EnvChange> Env(int clock, const std::vector<EnvChange>& more) const;

    testsupport::ScratchDir dir_;
    std::string topology_;
    int generation_ = 0;  // which emulator state file is in use
};

// The names of the events a run wrote to standard error, in order.
std::vector<std::string> EventNames(const std::string& err);

// The default topology with its second controller left out.
std::string DefaultTopologyWithoutController1();

}  // namespace monitortest
