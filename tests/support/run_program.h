// Runs a program as a separate process with given arguments, standard input
// and environment changes, and collects what it printed and its exit status.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramResult {
    std::string out;
    std::string err;
    int exitStatus = -1;  // -1 when the process did not exit normally
    bool timedOut = false;
};

struct EnvChange {
    std::string name;
    std::string value;
    bool unset = false;
};

// How long a run may take before the test kills it and fails, naming the
// command line: far beyond any run of a healthy program, sanitizer builds
// and a busy machine included, and far below the test runner's own limit, so
// that a hang is reported as the command that hung rather than as a whole
// suite timing out.
constexpr int kDefaultTimeoutSeconds = 60;

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& stdinText = "",
                         const std::vector<EnvChange>& env = {}, const std::string& workDir = "",
                         int timeoutSeconds = kDefaultTimeoutSeconds);

// Starts argv[0] (a path; no search) with the environment changed as given
// and standard input, output and error on the given descriptors, without
// waiting for it. Everything the child needs is prepared before the fork:
// the tests fork from threaded processes, and a child that allocated or took
// a lock before exec could wait forever for a lock another thread held.
// Returns the process id, or -1 when no process could be made.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<EnvChange>& env,
                   const std::string& workDir, int in, int out, int err);

// The command line of argv, for messages.
std::string CommandLine(const std::vector<std::string>& argv);

// The built quillarc binary with the given arguments (argv[0] is supplied).
ProgramResult RunQuillarc(const std::vector<std::string>& args, const std::string& stdinText = "",
                          const std::vector<EnvChange>& env = {});

// The banner every run starts with.
extern const char* const kBanner;

}  // namespace testsupport
