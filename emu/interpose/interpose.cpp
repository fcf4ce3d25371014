// Serves the controller's control nodes inside an unmodified process: open,
// openat, fopen, ioctl, close and dup of the node paths go to the emulated
// driver. The host's view of the mapped disks (emu/driver/host_view.h) is
// served the same way, to open, fopen, opendir, readlink, stat and access;
// every other call goes on to the C library. Used as the preload shim and,
// linked into a test executable, in-process. Nothing here lets an exception
// out.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emu/driver/host_view.h"
#include "emu/emu.h"
#include "emu/interpose/interpose.h"
#include "emu/interpose/interpose_parts.h"
#include "emu/model/topology_fill.h"

namespace emu {

namespace {

struct Shared {
    std::mutex mutex;
    std::map<int, std::string> descriptors;  // emulated descriptor -> node
    std::shared_ptr<Emulator> emulator;
    bool triedEnvironment = false;
};

Shared& State() {
    static Shared* shared = new Shared;  // never destroyed: calls may come during exit
    return *shared;
}

}  // namespace

void ReportSetupFailure(const std::string& reason) {
    static std::once_flag reported;
    std::call_once(reported, [&] {
        const std::string line = "quillarc-emu: " + reason + "\n";
        using WriteFn = ssize_t (*)(int, const void*, size_t);
        static WriteFn realWrite = Next<WriteFn>("write");
        if (realWrite) (void)!realWrite(STDERR_FILENO, line.data(), line.size());
    });
}

std::shared_ptr<Emulator> CurrentEmulator() {
    Shared& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.emulator && !s.triedEnvironment) {
        s.triedEnvironment = true;
        try {
            s.emulator = Emulator::FromEnvironment();
            s.emulator->OnFailure(ReportSetupFailure);
        } catch (const std::exception& e) {
            s.emulator.reset();
            ReportSetupFailure(e.what());
        } catch (...) {
            s.emulator.reset();
        }
    }
    return s.emulator;
}

namespace {

std::string NodeOfDescriptor(int fd) {
    Shared& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.descriptors.find(fd);
    return it == s.descriptors.end() ? std::string() : it->second;
}

void Register(int fd, const std::string& node) {
    Shared& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.descriptors[fd] = node;
}

void Forget(int fd) {
    Shared& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.descriptors.erase(fd);
}

}  // namespace

bool BaseDirectory(int dirfd, std::string& dir) {
    char buf[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!::getcwd(buf, sizeof buf)) return false;
        dir = buf;
        return true;
    }
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0 || buf[0] != '/') return false;
    dir.assign(buf, static_cast<size_t>(n));
    return true;
}

namespace {

// The control node `path` names (relative to `dirfd`), or "" when it names
// none. Only a path whose last word is a node's name costs more than a look.
std::string ControlNodeOf(int dirfd, const char* path) {
    if (!path || !*path) return "";
    std::string p = path;
    const size_t lastSlash = p.find_last_of('/');
    const std::string last = lastSlash == std::string::npos ? p : p.substr(lastSlash + 1);
    if (!IsControlNode("/dev/" + last)) return "";
    if (p[0] != '/') {
        std::string dir;
        if (!BaseDirectory(dirfd, dir)) return "";
        p = dir + "/" + p;
    }
    p = NormalisedPath(p);
    return IsControlNode(p) ? p : "";
}

// A control node is answered here whatever the machine has: the topology's
// nodes get a descriptor of /dev/null as their handle, the others ENOENT.
bool OpenControlNode(int dirfd, const char* path, int flags, int& result) {
    try {
        const std::string node = ControlNodeOf(dirfd, path);
        if (node.empty()) return false;
        auto emulator = CurrentEmulator();
        if (!emulator || !emulator->ServesNode(node)) {
            errno = emulator ? ENOENT : EIO;
            result = -1;
            return true;
        }
        using OpenFn = int (*)(const char*, int, ...);
        static OpenFn realOpen = Next<OpenFn>("open");
        int fd = realOpen("/dev/null", O_RDWR | (flags & O_CLOEXEC));
        if (fd >= 0) Register(fd, node);
        result = fd;
    } catch (...) {
        errno = ENOMEM;
        result = -1;
    }
    return true;
}

bool OpenServed(int dirfd, const char* path, int flags, int& result) {
    return OpenControlNode(dirfd, path, flags, result) || OpenHostView(dirfd, path, flags, result);
}

bool OpenServed(const char* path, int flags, int& result) { return OpenServed(AT_FDCWD, path, flags, result); }

// The open flags of an fopen mode ("r", "w+", "a", with "e" for close-on-exec).
int FopenFlags(const char* mode) {
    int flags = 0;
    if (!mode) return O_RDONLY;
    switch (mode[0]) {
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: flags = O_RDONLY; break;
    }
    for (const char* c = mode + 1; *c && *c != ','; ++c) {
        if (*c == '+') flags = (flags & ~(O_WRONLY | O_RDONLY)) | O_RDWR;
        if (*c == 'e') flags |= O_CLOEXEC;
    }
    return flags;
}

// The stdio openers reach open inside the C library, past this interposer:
// a served path is opened here and handed to fdopen.
bool FopenServed(const char* path, const char* mode, FILE*& result) {
    int fd = -1;
    if (!OpenServed(path, FopenFlags(mode), fd)) return false;
    result = nullptr;
    if (fd < 0) return true;
    result = ::fdopen(fd, mode);
    if (!result) {
        const int saved = errno;
        Forget(fd);
        using CloseFn = int (*)(int);
        static CloseFn realClose = Next<CloseFn>("close");
        realClose(fd);
        errno = saved;
    }
    return true;
}

mode_t ModeArgument(int flags, va_list& args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int AfterDup(int oldfd, int newfd) {
    if (newfd < 0) return newfd;
    std::string node = NodeOfDescriptor(oldfd);
    if (!node.empty()) Register(newfd, node);
    else Forget(newfd);
    return newfd;
}

}  // namespace

void InstallEmulator(std::shared_ptr<Emulator> emulator) {
    Shared& s = State();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.emulator.swap(emulator);
        s.triedEnvironment = true;
    }
    ForgetHostView();
    // The one replaced goes only now: closing its state file's lock comes
    // back through close here, which takes the lock.
    emulator.reset();
}

std::shared_ptr<Emulator> InstalledEmulator() { return CurrentEmulator(); }

}  // namespace emu

using emu::Next;

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = emu::ModeArgument(flags, args);
    va_end(args);
    int result;
    if (emu::OpenServed(path, flags, result)) return result;
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = emu::ModeArgument(flags, args);
    va_end(args);
    int result;
    if (emu::OpenServed(path, flags, result)) return result;
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = emu::ModeArgument(flags, args);
    va_end(args);
    int result;
    if (emu::OpenServed(dirfd, path, flags, result)) return result;
    static auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    return real(dirfd, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = emu::ModeArgument(flags, args);
    va_end(args);
    int result;
    if (emu::OpenServed(dirfd, path, flags, result)) return result;
    static auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
    return real(dirfd, path, flags, mode);
}

// Fortified builds call these instead of open when the mode is known absent.
__attribute__((visibility("default"))) int __open_2(const char* path, int flags) {
    int result;
    if (emu::OpenServed(path, flags, result)) return result;
    static auto real = Next<int (*)(const char*, int)>("__open_2");
    return real(path, flags);
}

__attribute__((visibility("default"))) int __open64_2(const char* path, int flags) {
    int result;
    if (emu::OpenServed(path, flags, result)) return result;
    static auto real = Next<int (*)(const char*, int)>("__open64_2");
    return real(path, flags);
}

__attribute__((visibility("default"))) int __openat_2(int dirfd, const char* path, int flags) {
    int result;
    if (emu::OpenServed(dirfd, path, flags, result)) return result;
    static auto real = Next<int (*)(int, const char*, int)>("__openat_2");
    return real(dirfd, path, flags);
}

__attribute__((visibility("default"))) int __openat64_2(int dirfd, const char* path, int flags) {
    int result;
    if (emu::OpenServed(dirfd, path, flags, result)) return result;
    static auto real = Next<int (*)(int, const char*, int)>("__openat64_2");
    return real(dirfd, path, flags);
}

__attribute__((visibility("default"))) FILE* fopen(const char* path, const char* mode) {
    FILE* result;
    if (emu::FopenServed(path, mode, result)) return result;
    static auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

__attribute__((visibility("default"))) FILE* fopen64(const char* path, const char* mode) {
    FILE* result;
    if (emu::FopenServed(path, mode, result)) return result;
    static auto real = Next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

__attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    std::string node;
    try {
        node = emu::NodeOfDescriptor(fd);
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
    if (node.empty()) {
        static auto real = Next<int (*)(int, unsigned long, ...)>("ioctl");
        return real(fd, request, arg);
    }
    int result;
    try {
        auto emulator = emu::CurrentEmulator();
        result = emulator ? emulator->Ioctl(node, request, arg) : -EIO;
    } catch (...) {
        result = -EIO;
    }
    if (result < 0) {
        errno = -result;
        return -1;
    }
    return result;
}

__attribute__((visibility("default"))) int close(int fd) {
    try {
        emu::Forget(fd);
    } catch (...) {
    }
    static auto real = Next<int (*)(int)>("close");
    return real(fd);
}

__attribute__((visibility("default"))) int dup(int oldfd) {
    static auto real = Next<int (*)(int)>("dup");
    try {
        return emu::AfterDup(oldfd, real(oldfd));
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

__attribute__((visibility("default"))) int dup2(int oldfd, int newfd) {
    static auto real = Next<int (*)(int, int)>("dup2");
    try {
        return emu::AfterDup(oldfd, real(oldfd, newfd));
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

__attribute__((visibility("default"))) int dup3(int oldfd, int newfd, int flags) {
    static auto real = Next<int (*)(int, int, int)>("dup3");
    try {
        return emu::AfterDup(oldfd, real(oldfd, newfd, flags));
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

namespace {

// fcntl's third argument is an int or a pointer depending on the command;
// both travel in the same register, so it is passed on as a pointer.
int FcntlThrough(const char* name, int fd, int cmd, void* arg) {
    using FcntlFn = int (*)(int, int, ...);
    FcntlFn real = Next<FcntlFn>(name);
    int result = real(fd, cmd, arg);
    if (cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC) {
        try {
            return emu::AfterDup(fd, result);
        } catch (...) {
            errno = ENOMEM;
            return -1;
        }
    }
    return result;
}

}  // namespace

__attribute__((visibility("default"))) int fcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return FcntlThrough("fcntl", fd, cmd, arg);
}

__attribute__((visibility("default"))) int fcntl64(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return FcntlThrough("fcntl64", fd, cmd, arg);
}

}  // extern "C"
