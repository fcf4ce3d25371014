// The Linux program's view of the disks the kernel holds: sysfs, procfs and
// device nodes, read through the C library's plain calls (open, read,
// opendir, readdir, readlink), the calls the emulator's interposer serves
// when the program runs against an emulated controller.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/pal.h"

bool PalReadSmallFile(const char* path, char* buffer, uint32_t capacity, uint32_t* length) {
    *length = 0;
    if (capacity == 0) return false;
    buffer[0] = '\0';
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Kernel texts come a piece per read; read until the end or the cut.
    uint32_t used = 0;
    bool ok = true;
    while (used < capacity - 1) {
        const ssize_t got = read(fd, buffer + used, capacity - 1 - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        used += static_cast<uint32_t>(got);
    }
    close(fd);
    buffer[used] = '\0';
    *length = used;
    return ok;
}

bool PalListDirectory(const char* path, bool (*each)(const char* name, void* context), void* context) {
    DIR* dir = opendir(path);
    if (dir == nullptr) return false;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (!each(name, context)) break;
    }
    closedir(dir);
    return true;
}

int PalReadLink(const char* path, char* buffer, uint32_t capacity) {
    if (capacity == 0) return -1;
    const ssize_t got = readlink(path, buffer, capacity);
    if (got < 0 || static_cast<uint32_t>(got) >= capacity) {
        buffer[0] = '\0';
        return -1;
    }
    buffer[got] = '\0';
    return static_cast<int>(got);
}

PalExclusive PalTryExclusiveOpen(const char* path) {
    // On a block device O_EXCL without O_CREAT asks the kernel for sole use:
    // refused with EBUSY while it is mounted, held, or opened so by another.
    const int fd = open(path, O_RDONLY | O_EXCL | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return PalExclusive::Free;
    }
    return errno == EBUSY ? PalExclusive::Busy : PalExclusive::Unknown;
}
