// Runs the real quillarc binary against the emulated controller through the
// launcher, each run with its own state file.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testsupport {

// A scratch directory removed when the object goes away.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class EmulatedMachine {
public:
    // topologyJson empty: the built-in default topology.
    explicit EmulatedMachine(const std::string& topologyJson = "");

    ProgramResult Run(const std::vector<std::string>& args, const std::string& stdinText = "",
                      const std::vector<EnvChange>& env = {}, int timeoutSeconds = kDefaultTimeoutSeconds) const;
    // Starts the same run without waiting for it: standard input empty,
    // standard output on out, standard error discarded. For tests that
    // watch what a run prints while it is still running. -1 on failure.
    pid_t Start(const std::vector<std::string>& args, const std::vector<EnvChange>& env, int out) const;
    const ScratchDir& dir() const { return dir_; }

private:
    std::vector<std::string> LauncherArgv(const std::vector<std::string>& args) const;
    std::vector<EnvChange> RunEnv(const std::vector<EnvChange>& env) const;

    ScratchDir dir_;
    std::string topologyPath_;
};

// "linux", or "uefi" / "dos" when QUILLARC_E2E_DIRECT runs the suites
// through a direct program: what a case table keys the differences of the
// direct programs on.
std::string ProgramUnderTest();

// Where the direct programs print something else by design, a case gives
// their text beside the Linux program's; program is "uefi", "dos" or
// "direct" (both).
struct ProgramText {
    const char* program;
    std::string text;
};
std::string ForProgram(const std::string& linuxText, const std::vector<ProgramText>& others);

// A STATUS percentage given as the Linux program prints it ("75.00%"): the
// UEFI program prints whole percents ("75%").
std::string PercentComplete(const std::string& linuxText);

// What the program under test writes into a file for the Linux program's
// text: the UEFI program ends lines with carriage return and line feed and
// writes a tab as five blanks.
std::string FileText(const std::string& linuxText);

// A file on a full disk for the program under test, and what its run needs
// for that: the Linux and DOS programs write host files, and /dev/full
// takes none of their writes; the UEFI program writes through its stand-in
// firmware, whose volume is made full instead (a firmware's volume has no
// device files).
struct FullDiskFile {
    std::string name;
    std::vector<EnvChange> env;
};
FullDiskFile FileOnAFullDisk();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace testsupport
