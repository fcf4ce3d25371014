// Runs a program as a separate process with given arguments, standard input
// and environment changes, and collects what it printed and its exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramResult {
    std::string out;
    std::string err;
    int exitStatus = -1;  // -1 when the process did not exit normally
};

struct EnvChange {
    std::string name;
    std::string value;
    bool unset = false;
};

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& stdinText = "",
                         const std::vector<EnvChange>& env = {}, const std::string& workDir = "");

// The built quillarc binary with the given arguments (argv[0] is supplied).
ProgramResult RunQuillarc(const std::vector<std::string>& args, const std::string& stdinText = "",
                          const std::vector<EnvChange>& env = {});

// The banner every run starts with.
extern const char* const kBanner;

}  // namespace testsupport
