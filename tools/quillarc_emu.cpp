// quillarc-emu: runs a program against the emulated controller.
//
//   quillarc-emu [--topology FILE] [--state FILE] [--reset] -- PROGRAM ARGS...
//
// Checks the topology and the state file first (one error line and exit
// status 2 when either cannot be used), then runs PROGRAM with the preload
// shim, found beside this launcher or where it is installed. A 32-bit
// PROGRAM (the DOS program's host build) runs without it, through qemu-i386
// where the kernel cannot run it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "emu/firmware/request_log.h"
#include "emu/persist/model_json.h"
#include "emu/persist/state_store.h"

namespace {

constexpr int kSetupFailed = 2;
constexpr int kCannotRun = 127;
constexpr const char* kUserModeEmulator = "qemu-i386";

const char kUsage[] =
    "usage: quillarc-emu [--topology FILE] [--state FILE] [--reset] -- PROGRAM [ARGS...]\n"
    "  --topology FILE  SAS topology to emulate (default: the built-in topology)\n"
    "  --state FILE     state file (default: $XDG_STATE_HOME/quillarc-emu/<topology>-<digest>.json)\n"
    "  --reset          forget the saved state and start again from the topology\n";

struct Options {
    std::string topology;
    std::string state;
    bool reset = false;
    std::vector<char*> program;
};

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "quillarc-emu: " << message << "\n";
    std::exit(kSetupFailed);
}

Options Parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (a == "--reset") {
            o.reset = true;
        } else if (a == "--topology" || a == "--state") {
            if (i + 1 >= argc) Fail(a + " needs a file name");
            (a == "--topology" ? o.topology : o.state) = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            Fail("unknown option " + a + "\n" + kUsage);
        } else {
            break;  // the program, without a "--" before it
        }
    }
    for (; i < argc; ++i) o.program.push_back(argv[i]);
    o.program.push_back(nullptr);
    return o;
}

std::string Absolute(const std::string& path) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
    if (!path.empty() && path[0] == '/') return path;
    if (getcwd(buf, sizeof buf)) return std::string(buf) + "/" + path;
    return path;
}

// The state file's absolute path, its own name left as given: a state path
// that is a symbolic link stays the link, which a reset must not follow.
std::string AbsoluteStatePath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty() || name == "." || name == "..") return Absolute(path);
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string absoluteDir = Absolute(dir);
    return (absoluteDir == "/" ? "" : absoluteDir) + "/" + name;
}

void MakeDirectories(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            Fail("cannot create state directory " + part + ": " + std::strerror(errno));
    }
}

std::string DefaultStatePath(const std::string& topology, const std::string& digest) {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (xdg && *xdg == '/') base = xdg;
    else if (home && *home) base = std::string(home) + "/.local/state";
    else Fail("neither XDG_STATE_HOME nor HOME is set; give --state FILE");
    std::string dir = base + "/quillarc-emu";
    MakeDirectories(dir);
    std::string name = "default";
    if (!topology.empty()) {
        name = topology.substr(topology.find_last_of('/') + 1);
        size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) name.resize(dot);
    }
    return dir + "/" + name + "-" + digest + ".json";
}

// Beside the launcher in the build tree; where the installation puts it
// otherwise (a path relative to the launcher's own directory, so an installed
// tree still works when unpacked somewhere else).
std::string ShimPath() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) Fail("cannot locate the launcher itself");
    std::string dir(self, static_cast<size_t>(n));
    dir.resize(dir.find_last_of('/'));
    const std::string candidates[] = {dir + "/libquillarc-emu.so",
                                      dir + "/" QUILLARC_EMU_SHIM_FROM_BINDIR "/libquillarc-emu.so"};
    for (const std::string& shim : candidates)
        if (access(shim.c_str(), R_OK) == 0) return Absolute(shim);
    Fail("preload shim not found: " + candidates[0] + " nor " + candidates[1]);
}

// The file execvp would run for `name`.
std::string ResolveProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return name;
}

// A 32-bit program (the DOS program's host build) brings its own stand-in
// machine: the 64-bit shim would only make its loader complain.
bool Is32BitProgram(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    unsigned char ident[5] = {};
    const bool read = std::fread(ident, 1, sizeof ident, file) == sizeof ident;
    std::fclose(file);
    return read && std::memcmp(ident, "\x7f" "ELF", 4) == 0 && ident[4] == 1;
}

void Prepend(const char* name, const std::string& value, char separator) {
    const char* old = std::getenv(name);
    std::string v = value;
    if (old && *old) v += separator + std::string(old);
    setenv(name, v.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    Options o = Parse(argc, argv);
    if (o.program.size() == 1 && !o.reset) Fail(std::string("no program to run\n") + kUsage);

    std::unique_ptr<emu::Emulator> emulator;
    try {
        emulator = o.topology.empty() ? emu::Emulator::FromDefaultTopology() : emu::Emulator::FromTopologyFile(o.topology);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    std::string topologyPath = o.topology.empty() ? "" : Absolute(o.topology);
    std::string statePath = o.state.empty() ? DefaultStatePath(o.topology, emulator->digest()) : AbsoluteStatePath(o.state);
    try {
        if (o.reset) emu::StateStore(statePath, emulator->digest()).Reset();
        emu::StateStore::Validate(statePath, emulator->digest(), emu::Emulator::StateLockWaitFromEnvironment());
        emu::Emulator::ClockSetting(std::getenv("QUILLARC_EMU_CLOCK"));  // a typo must not pass as the wall clock
        emu::LatencySetting(std::getenv("QUILLARC_EMU_LATENCY"));
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    if (o.program.size() == 1) return 0;  // --reset alone

    const std::string program = ResolveProgram(o.program[0]);
    const bool thirtyTwoBit = Is32BitProgram(program);
    setenv("QUILLARC_EMU_TOPOLOGY", topologyPath.c_str(), 1);
    setenv("QUILLARC_EMU_STATE", statePath.c_str(), 1);
    if (!thirtyTwoBit) {
        Prepend("LD_PRELOAD", ShimPath(), ':');
        // A sanitizer-built program would refuse a preload that comes before its
        // runtime; the shim does not need to come after it.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string asanOptions = asan && *asan ? std::string(asan) + ":verify_asan_link_order=0" : "verify_asan_link_order=0";
        setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
    }

    if (thirtyTwoBit) execv(program.c_str(), o.program.data());  // execvp would hand it to the shell
    else execvp(o.program[0], o.program.data());
    if (errno == ENOEXEC && thirtyTwoBit) {
        // A kernel without 32-bit support: run it through the user-mode
        // emulator instead.
        std::vector<char*> emulated{const_cast<char*>(kUserModeEmulator), const_cast<char*>(program.c_str())};
        emulated.insert(emulated.end(), o.program.begin() + 1, o.program.end());
        execvp(kUserModeEmulator, emulated.data());
        std::cerr << "quillarc-emu: cannot run the 32-bit program " << o.program[0] << " here (nor through "
                  << kUserModeEmulator << "): " << std::strerror(errno) << "\n";
        return kCannotRun;
    }
    std::cerr << "quillarc-emu: cannot run " << o.program[0] << ": " << std::strerror(errno) << "\n";
    return kCannotRun;
}
