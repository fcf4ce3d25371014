// One run of a command line against the emulated controller, with or without
// one fault, and what the sweep compares: output, exit status, the requests
// the firmware took, the accesses to the host view, and the firmware's state
// afterwards.
#pragma once

#include <string>
#include <vector>

#include "tests/faults/sweep_lines.h"
#include "tests/support/run_program.h"

namespace sweep {

enum class Build { Linux, Uefi, Dos };
const char* BuildName(Build b);
// The built program for the build; empty when it was not built.
std::string ProgramOf(Build b);

// The ways one exchange (or one host-view access) fails.
enum class Kind { Refused, NoReply, CutBeforeStatus, CutHalfway, Late, HostView };
struct KindInfo {
    Kind kind;
    const char* name;
    const char* effect;  // the fault rule's effect; empty for the host view
    bool linuxOnly;      // the host view is the Linux program's
    bool directOnly;     // a late reply is a message-unit effect
};
const std::vector<KindInfo>& Kinds();
const KindInfo& InfoOf(Kind k);
bool KindApplies(Kind k, Build b);

// How long one run may take before it counts as hung.
constexpr int kRunBoundSeconds = 20;

struct RunResult {
    int exitStatus = -1;
    bool timedOut = false;
    double seconds = 0;
    std::string out;
    std::string err;
    std::string state;                  // NormalisedState after the run
    std::vector<std::string> requests;  // the request log
    std::vector<std::string> hostView;  // the host-view access log
};

std::string TopologyText(Topology t);

// What of a request-log line a fault rule can select: the function, and the
// page and action of a configuration request, the opcode of a SCSI command,
// the action of a RAID action.
std::string Signature(const std::string& logLine);

// The topology with one fault rule that fires on request `point` of a
// request log (the same run's log without the fault): the rule goes to that
// request's adapter, selects requests of its signature, and lets that
// adapter's earlier ones pass.
std::string WithFaultAt(const std::string& topology, const std::vector<std::string>& requests, size_t point,
                        const std::string& effect);

// Runs the line under the program QUILLARC_E2E_DIRECT selects (the Linux
// program when unset), from the topology's starting state.
RunResult RunLine(const Line& line, const std::string& topology, const std::vector<testsupport::EnvChange>& env);

// The firmware's state as the emulator itself reads it back from the state
// file (the topology alone when there is none), with the bookkeeping that
// says nothing about the machine left out: the fault rules with their match
// counters, and the wall-clock second of the adapter's reset.
std::string NormalisedState(const std::string& topologyFile, const std::string& stateFile);
std::string StartState(const std::string& topology);

}  // namespace sweep
