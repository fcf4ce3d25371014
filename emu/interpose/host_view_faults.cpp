// Counts the program's accesses to the host's view of the disks and fails
// the one QUILLARC_EMU_HOST_VIEW_FAIL names, so that a test can ask what the
// program makes of each read of sysfs, procfs or udev's links going wrong.
// QUILLARC_EMU_HOST_VIEW_LOG lists the accesses, numbered as that switch
// counts them, so the test knows how many there are and what each was.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "emu/interpose/interpose_parts.h"

namespace emu {

namespace {

// 0: no access fails (unset, empty, or not a positive whole number).
unsigned long FailingAccess() {
    static const unsigned long failing = [] {
        const char* text = std::getenv("QUILLARC_EMU_HOST_VIEW_FAIL");
        if (!text || *text < '1' || *text > '9') return 0UL;
        char* end = nullptr;
        const unsigned long n = std::strtoul(text, &end, 10);
        return *end == '\0' ? n : 0UL;
    }();
    return failing;
}

void LogAccess(unsigned long number, const char* call, const std::string& path, bool fails) {
    static const char* const log = std::getenv("QUILLARC_EMU_HOST_VIEW_LOG");
    if (!log || !*log) return;
    using OpenFn = int (*)(const char*, int, ...);
    static OpenFn realOpen = Next<OpenFn>("open");
    const int fd = realOpen(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write per line keeps the lines of several processes whole.
    const std::string line = std::to_string(number) + " " + call + " " + path + (fails ? " EIO" : "") + "\n";
    if (::write(fd, line.data(), line.size()) < 0) {
    }
    using CloseFn = int (*)(int);
    static CloseFn realClose = Next<CloseFn>("close");
    realClose(fd);
}

}  // namespace

bool HostViewAccessFails(const char* call, const std::string& path) {
    static std::atomic<unsigned long> accesses{0};
    const unsigned long number = ++accesses;
    const bool fails = number == FailingAccess();
    LogAccess(number, call, path, fails);
    return fails;
}

}  // namespace emu
