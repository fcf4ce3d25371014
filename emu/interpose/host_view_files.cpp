// Serves the host's view of the mapped disks (emu/driver/host_view.h) to the
// calls a program reads it with: open and fopen (through interpose.cpp),
// opendir/readdir/closedir, readlink, stat, statx and access. Whatever the real
// machine has under those paths never shows, so a run sees the same disks on
// every machine. An exclusive open of a described disk's /dev node is
// answered here too, and never reaches a real device.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "emu/driver/host_view.h"
#include "emu/interpose/interpose_parts.h"

namespace emu {

namespace {

using Entry = HostView::Entry;
using Kind = HostView::Kind;

// State shared by every served call; mutex guards both the cached view and the set of directory
// streams.
struct Served {
    std::mutex mutex;
    std::shared_ptr<const HostView> view;
    std::set<const void*> directories;  // streams opendir handed out for the view
};

Served& ServedState() {
    static Served* served = new Served;  // never destroyed: calls may come during exit
    return *served;
}

// Returns the cached view, building it on first use or after ForgetHostView from the emulator's
// snapshot, or an empty view when there is no emulator.
std::shared_ptr<const HostView> CurrentView() {
    Served& s = ServedState();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        if (s.view) return s.view;
    }
    // Built outside the lock: reading the state file opens files, and those
    // opens come through here.
    std::shared_ptr<const HostView> view;
    try {
        auto emulator = CurrentEmulator();
        view = emulator ? std::make_shared<const HostView>(emulator->Snapshot()) : std::make_shared<const HostView>();
    } catch (const std::exception& e) {
        ReportSetupFailure(e.what());
        view = std::make_shared<const HostView>();
    }
    std::lock_guard<std::mutex> guard(s.mutex);
    // Two threads may both build a view; the first one stored wins and both return that same one.
    if (!s.view) s.view = std::move(view);
    return s.view;
}

// `path` as an absolute, normalised path; "" when it cannot be told.
std::string AbsolutePath(int dirfd, const char* path) {
    if (!path || !*path) return "";
    if (path[0] == '/') return NormalisedPath(path);
    std::string dir;
    // A relative path whose base directory cannot be found yields "", which leaves the call to the
    // C library.
    if (!BaseDirectory(dirfd, dir)) return "";
    return NormalisedPath(dir + "/" + path);
}

// The path when the view stands in for it, else "".
std::string ViewPath(int dirfd, const char* path) {
    std::string p = AbsolutePath(dirfd, path);
    // Paths outside what HostView::Covers yield "", so those calls reach the real files.
    return HostView::Covers(p) ? p : "";
}

// Answers a served call: `serve` runs on the view's path and sets the result;
// false leaves the call to the C library.
template <typename R>
bool Serve(const char* call, int dirfd, const char* path, R& result,
           const std::function<R(const HostView&, const std::string&)>& serve) {
    try {
        const std::string p = ViewPath(dirfd, path);
        // Not a view path: the caller goes on to the real function.
        if (p.empty()) return false;
        // Only covered paths are counted here, so the numbering of failing accesses ignores every
        // other file the program touches.
        if (HostViewAccessFails(call, p)) {
            errno = EIO;
            if constexpr (std::is_pointer_v<R>) result = nullptr;
            else result = -1;
            return true;
        }
        result = serve(*CurrentView(), p);
    } catch (...) {
        errno = ENOMEM;
        if constexpr (std::is_pointer_v<R>) result = nullptr;
        else result = -1;
    }
    return true;
}

// Sets errno and returns -1 so callers can write return Failed(code).
int Failed(int error) {
    errno = error;
    return -1;
}

// Opens through the pointer Next resolves for open, cached on first use, instead of the open the
// rest of this code answers.
int RealOpen(const char* path, int flags) {
    using OpenFn = int (*)(const char*, int, ...);
    static OpenFn realOpen = Next<OpenFn>("open");
    return realOpen(path, flags);
}

void RealClose(int fd) {
    using CloseFn = int (*)(int);
    static CloseFn realClose = Next<CloseFn>("close");
    realClose(fd);
}

// A read-only descriptor of `text`: an anonymous file, reopened for reading
// only so that nothing written through it can change the view.
int ContentsDescriptor(const std::string& text, int cloexec) {
    // The anonymous file is always close-on-exec; the caller's O_CLOEXEC is applied to the
    // descriptor finally returned.
    const int fd = ::memfd_create("quillarc-emu-host-view", MFD_CLOEXEC);
    if (fd < 0) return -1;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried; a zero-length write counts as failure, with EIO when
        // errno is zero.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int saved = errno;
            RealClose(fd);
            return Failed(saved ? saved : EIO);
        }
        done += static_cast<size_t>(n);
    }
    // Reopening through /proc gives a separate read-only open at offset 0, after which the
    // writable descriptor is closed.
    const int reader = RealOpen(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | cloexec);
    if (reader >= 0) {
        RealClose(fd);
        return reader;
    }
    // Without /proc the anonymous file itself serves: a write through it
    // changes only this descriptor's copy.
    if (::lseek(fd, 0, SEEK_SET) != 0 || (!cloexec && ::fcntl(fd, F_SETFD, 0) != 0)) {
        const int saved = errno;
        RealClose(fd);
        return Failed(saved);
    }
    return fd;
}

int OpenEntry(const HostView& view, const std::string& path, int flags) {
    // The last component is followed unless O_NOFOLLOW, so a Link entry is only reached under
    // O_NOFOLLOW and then gives ELOOP.
    const Entry* e = view.Find(path, !(flags & O_NOFOLLOW));
    if (!e) return Failed(ENOENT);
    // A missing path gives ENOENT before any access check; any write access, O_CREAT or O_TRUNC
    // gives EACCES.
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC))) return Failed(EACCES);
    if (e->kind == Kind::Link) return Failed(ELOOP);
    // Directories are listed with opendir; no descriptor stands for them.
    if (e->kind == Kind::Directory) return Failed(EACCES);
    // O_DIRECTORY on a file gives ENOTDIR; on a directory the EACCES above comes first.
    if (flags & O_DIRECTORY) return Failed(ENOTDIR);
    return ContentsDescriptor(e->text, flags & O_CLOEXEC);
}

// An exclusive open of a described disk's node: busy when the description
// says something holds it, else a descriptor that reads nothing. Only a path
// of one word under /dev is looked at, so the state file's own exclusive
// creations never wait for the view.
bool OpenExclusive(int dirfd, const char* path, int flags, int& result) {
    const std::string p = AbsolutePath(dirfd, path);
    // Only one name under /dev passes: /dev/sda does, /dev/disk/by-id/x does not, since a slash
    // follows position 5.
    if (p.compare(0, 5, "/dev/") != 0 || p.find('/', 5) != std::string::npos) return false;
    const HostView::Claim claim = CurrentView()->Exclusive(p);
    // Only nodes the view describes are counted as accesses, so other exclusive opens never shift
    // the numbering.
    if (claim != HostView::Claim::NotDescribed && HostViewAccessFails("open-exclusive", p)) {
        result = Failed(EIO);
        return true;
    }
    switch (claim) {
    case HostView::Claim::NotDescribed: return false;
    case HostView::Claim::Busy: result = Failed(EBUSY); return true;
    // A free node opens /dev/null read-only, so reads return end of file and no real device is
    // touched.
    case HostView::Claim::Free: result = RealOpen("/dev/null", O_RDONLY | (flags & O_CLOEXEC)); return true;
    }
    return false;
}

unsigned char DirentType(Kind kind) {
    // Anything that is neither a directory nor a file maps to DT_LNK.
    return kind == Kind::Directory ? DT_DIR : kind == Kind::File ? DT_REG : DT_LNK;
}

template <typename S>
int StatEntry(const HostView& view, const std::string& path, bool follow, S* out) {
    const Entry* e = view.Find(path, follow);
    if (!e) return Failed(ENOENT);
    std::memset(out, 0, sizeof *out);
    // Every entry shares one device number; the inode is a hash of the path with the low bit set,
    // so it is never zero and the same path keeps the same inode.
    out->st_dev = makedev(0, 0x16);
    out->st_ino = std::hash<std::string>()(path) | 1;
    out->st_blksize = 4096;
    switch (e->kind) {
    case Kind::Directory:
        out->st_mode = S_IFDIR | 0755;
        out->st_nlink = 2;
        break;
    case Kind::File:
        // Files are read-only (0444), in keeping with OpenEntry refusing writes.
        out->st_mode = S_IFREG | 0444;
        out->st_nlink = 1;
        out->st_size = static_cast<decltype(out->st_size)>(e->text.size());
        break;
    case Kind::Link:
        out->st_mode = S_IFLNK | 0777;
        out->st_nlink = 1;
        // A link's size is the length of its target text, as lstat reports for symbolic links.
        out->st_size = static_cast<decltype(out->st_size)>(e->text.size());
        break;
    }
    return 0;
}

// What stat tells, in the record statx fills (ls and stat(1) ask this way).
int StatxEntry(const HostView& view, const std::string& path, bool follow, struct statx* out) {
    struct stat st;
    if (StatEntry(view, path, follow, &st) != 0) return -1;
    std::memset(out, 0, sizeof *out);
    // The mask names only the fields copied below; times, owners and the rest stay zero.
    out->stx_mask = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE;
    out->stx_blksize = static_cast<uint32_t>(st.st_blksize);
    out->stx_nlink = static_cast<uint32_t>(st.st_nlink);
    out->stx_mode = static_cast<uint16_t>(st.st_mode);
    out->stx_ino = st.st_ino;
    out->stx_size = static_cast<uint64_t>(st.st_size);
    out->stx_dev_major = major(st.st_dev);
    out->stx_dev_minor = minor(st.st_dev);
    return 0;
}

template <typename S>
int StatAt(const char* name, int dirfd, const char* path, S* out, int flags) {
    int result = 0;
    // Every variant is counted as stat; follow is off only with AT_SYMLINK_NOFOLLOW.
    if (Serve<int>("stat", dirfd, path, result, [&](const HostView& view, const std::string& p) {
            return StatEntry(view, p, !(flags & AT_SYMLINK_NOFOLLOW), out);
        }))
        return result;
    // The real pointer is kept per S; calls with one S always pass the same name, so it resolves
    // once and correctly.
    static auto real = Next<int (*)(int, const char*, S*, int)>(name);
    return real(dirfd, path, out, flags);
}

int AccessEntry(const HostView& view, const std::string& path, int mode, bool follow) {
    const Entry* e = view.Find(path, follow);
    if (!e) return Failed(ENOENT);
    // Write is always refused and execute is refused on files; read and existence checks pass for
    // any entry, and execute passes on directories and links.
    if ((mode & W_OK) || ((mode & X_OK) && e->kind == Kind::File)) return Failed(EACCES);
    return 0;
}

// Like sysfs, the view keeps no extended attributes (ls -l asks for them).
using GetAttributeFn = ssize_t (*)(const char*, const char*, void*, size_t);

ssize_t AttributeOf(GetAttributeFn real, const char* path, const char* name, void* value, size_t size) {
    ssize_t result = 0;
    if (Serve<ssize_t>("getxattr", AT_FDCWD, path, result, [](const HostView& view, const std::string& p) {
            // Entries are looked up without following; an existing one gives ENOTSUP and a missing
            // one ENOENT, so no attribute value is ever returned.
            return static_cast<ssize_t>(view.Find(p, false) ? Failed(ENOTSUP) : Failed(ENOENT));
        }))
        return result;
    return real(path, name, value, size);
}

ssize_t ReadLinkEntry(const HostView& view, const std::string& path, char* buffer, size_t size) {
    const Entry* e = view.Find(path, false);
    if (!e) return Failed(ENOENT);
    if (e->kind != Kind::Link) return Failed(EINVAL);
    // As readlink does, the target is cut to size with no terminator added and the copied length
    // is returned.
    const size_t n = std::min(size, e->text.size());
    std::memcpy(buffer, e->text.data(), n);
    return static_cast<ssize_t>(n);
}

ssize_t ReadLinkAt(int dirfd, const char* path, char* buffer, size_t size) {
    ssize_t result = 0;
    if (Serve<ssize_t>("readlink", dirfd, path, result, [&](const HostView& view, const std::string& p) {
            return ReadLinkEntry(view, p, buffer, size);
        }))
        return result;
    static auto real = Next<ssize_t (*)(int, const char*, char*, size_t)>("readlinkat");
    return real(dirfd, path, buffer, size);
}

// A directory stream of the view: its names (with "." and ".."), read one
// by one into the entry records readdir hands out.
struct ViewDirectory {
    // Each name with its d_type, plus next, the index of the entry readdir returns next.
    std::vector<std::pair<std::string, unsigned char>> names;
    size_t next = 0;
    // Separate records for readdir and readdir64; the returned pointer stays valid until the next
    // read or closedir on this stream.
    struct dirent entry;
    struct dirent64 entry64;
};

DIR* OpenViewDirectory(const HostView& view, const std::string& path) {
    // The directory itself is followed, so a link to a directory lists the target's children.
    const Entry* e = view.Find(path, true);
    if (!e || e->kind != Kind::Directory) {
        errno = e ? ENOTDIR : ENOENT;
        return nullptr;
    }
    auto dir = std::make_unique<ViewDirectory>();
    dir->names = {{".", DT_DIR}, {"..", DT_DIR}};
    for (const std::string& name : e->children) {
        // Each child's type comes from a lookup without following; a child the view cannot find is
        // listed as DT_UNKNOWN.
        const Entry* child = view.Find(path + "/" + name, false);
        dir->names.emplace_back(name, child ? DirentType(child->kind) : static_cast<unsigned char>(DT_UNKNOWN));
    }
    Served& s = ServedState();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Registering the pointer lets readdir and the others tell view streams from the C library's;
    // the object is owned by the set's entry until closedir deletes it.
    s.directories.insert(dir.get());
    return reinterpret_cast<DIR*>(dir.release());
}

ViewDirectory* ViewDirectoryOf(DIR* stream) {
    Served& s = ServedState();
    std::lock_guard<std::mutex> guard(s.mutex);
    // A stream not in the set is treated as the C library's and passed on.
    return s.directories.count(stream) ? reinterpret_cast<ViewDirectory*>(stream) : nullptr;
}

template <typename D>
D* NextEntry(ViewDirectory& dir, D& entry) {
    if (dir.next >= dir.names.size()) return nullptr;
    const auto& [name, type] = dir.names[dir.next++];
    std::memset(&entry, 0, sizeof entry);
    // d_ino and d_off are the position after this entry: "." gets 1, ".." 2, matching what telldir
    // returns, so seekdir to a d_off resumes after that entry.
    entry.d_ino = dir.next;
    entry.d_off = static_cast<decltype(entry.d_off)>(dir.next);
    entry.d_reclen = sizeof entry;
    entry.d_type = type;
    // The record was zeroed, so a name cut to fit still ends with a terminator.
    name.copy(entry.d_name, sizeof entry.d_name - 1);
    return &entry;
}

}  // namespace

bool OpenHostView(int dirfd, const char* path, int flags, int& result) {
    try {
        // Exclusive opens of described /dev nodes are tried first; anything else with O_EXCL falls
        // through to the normal view lookup.
        if ((flags & O_EXCL) && OpenExclusive(dirfd, path, flags, result)) return true;
    } catch (...) {
        result = Failed(ENOMEM);
        return true;
    }
    return Serve<int>("open", dirfd, path, result,
                      [&](const HostView& view, const std::string& p) { return OpenEntry(view, p, flags); });
}

void ForgetHostView() {
    Served& s = ServedState();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Only the cache is dropped; the next served call builds a new view, and callers still holding
    // the old one keep it alive.
    s.view.reset();
}

}  // namespace emu

using emu::Next;

extern "C" {

__attribute__((visibility("default"))) DIR* opendir(const char* path) {
    DIR* result = nullptr;
    // A served opendir either returns a view stream or nullptr with errno set.
    if (emu::Serve<DIR*>("opendir", AT_FDCWD, path, result, emu::OpenViewDirectory)) return result;
    static auto real = Next<DIR* (*)(const char*)>("opendir");
    return real(path);
}

__attribute__((visibility("default"))) struct dirent* readdir(DIR* stream) {
    // Reads past the last name return nullptr, ending the listing as the C library's readdir does.
    if (emu::ViewDirectory* dir = emu::ViewDirectoryOf(stream)) return emu::NextEntry(*dir, dir->entry);
    static auto real = Next<struct dirent* (*)(DIR*)>("readdir");
    return real(stream);
}

__attribute__((visibility("default"))) struct dirent64* readdir64(DIR* stream) {
    if (emu::ViewDirectory* dir = emu::ViewDirectoryOf(stream)) return emu::NextEntry(*dir, dir->entry64);
    static auto real = Next<struct dirent64* (*)(DIR*)>("readdir64");
    return real(stream);
}

__attribute__((visibility("default"))) void rewinddir(DIR* stream) {
    if (emu::ViewDirectory* dir = emu::ViewDirectoryOf(stream)) {
        // Rewinding only resets the index; the names were fixed when the stream was opened.
        dir->next = 0;
        return;
    }
    static auto real = Next<void (*)(DIR*)>("rewinddir");
    real(stream);
}

__attribute__((visibility("default"))) long telldir(DIR* stream) {
    if (emu::ViewDirectory* dir = emu::ViewDirectoryOf(stream)) return static_cast<long>(dir->next);
    static auto real = Next<long (*)(DIR*)>("telldir");
    return real(stream);
}

__attribute__((visibility("default"))) void seekdir(DIR* stream, long position) {
    if (emu::ViewDirectory* dir = emu::ViewDirectoryOf(stream)) {
        // A negative position becomes 0; one past the end just makes the next read return nullptr.
        dir->next = position < 0 ? 0 : static_cast<size_t>(position);
        return;
    }
    static auto real = Next<void (*)(DIR*, long)>("seekdir");
    real(stream, position);
}

// A stream of the view has no descriptor behind it.
__attribute__((visibility("default"))) int dirfd(DIR* stream) {
    // View streams have no descriptor, so callers must work through the stream.
    if (emu::ViewDirectoryOf(stream)) return emu::Failed(ENOTSUP);
    static auto real = Next<int (*)(DIR*)>("dirfd");
    return real(stream);
}

__attribute__((visibility("default"))) int closedir(DIR* stream) {
    if (emu::ViewDirectory* dir = emu::ViewDirectoryOf(stream)) {
        {
            emu::Served& s = emu::ServedState();
            std::lock_guard<std::mutex> guard(s.mutex);
            // The stream leaves the set under the lock before it is deleted, so no later lookup
            // can find the freed pointer.
            s.directories.erase(dir);
        }
        delete dir;
        return 0;
    }
    static auto real = Next<int (*)(DIR*)>("closedir");
    return real(stream);
}

__attribute__((visibility("default"))) ssize_t readlink(const char* path, char* buffer, size_t size) {
    // Both forms go through ReadLinkAt, so they are served and counted the same way.
    return emu::ReadLinkAt(AT_FDCWD, path, buffer, size);
}

__attribute__((visibility("default"))) ssize_t readlinkat(int dirfd, const char* path, char* buffer, size_t size) {
    return emu::ReadLinkAt(dirfd, path, buffer, size);
}

__attribute__((visibility("default"))) int stat(const char* path, struct stat* out) {
    // The real fallback is fstatat with AT_FDCWD and no flags, the same shape as stat.
    return emu::StatAt("fstatat", AT_FDCWD, path, out, 0);
}

__attribute__((visibility("default"))) int stat64(const char* path, struct stat64* out) {
    return emu::StatAt("fstatat64", AT_FDCWD, path, out, 0);
}

__attribute__((visibility("default"))) int lstat(const char* path, struct stat* out) {
    return emu::StatAt("fstatat", AT_FDCWD, path, out, AT_SYMLINK_NOFOLLOW);
}

__attribute__((visibility("default"))) int lstat64(const char* path, struct stat64* out) {
    return emu::StatAt("fstatat64", AT_FDCWD, path, out, AT_SYMLINK_NOFOLLOW);
}

__attribute__((visibility("default"))) int fstatat(int dirfd, const char* path, struct stat* out, int flags) {
    return emu::StatAt("fstatat", dirfd, path, out, flags);
}

__attribute__((visibility("default"))) int fstatat64(int dirfd, const char* path, struct stat64* out, int flags) {
    return emu::StatAt("fstatat64", dirfd, path, out, flags);
}

__attribute__((visibility("default"))) int statx(int dirfd, const char* path, int flags, unsigned int mask,
                                                  struct statx* out) {
    int result = 0;
    // When served, the requested mask is ignored and the fixed mask from StatxEntry is returned.
    if (emu::Serve<int>("statx", dirfd, path, result, [&](const emu::HostView& view, const std::string& p) {
            return emu::StatxEntry(view, p, !(flags & AT_SYMLINK_NOFOLLOW), out);
        }))
        return result;
    static auto real = Next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    return real(dirfd, path, flags, mask, out);
}

__attribute__((visibility("default"))) ssize_t getxattr(const char* path, const char* name, void* value,
                                                        size_t size) {
    // Both attribute calls are counted as getxattr; only the real fallback differs.
    static auto real = Next<emu::GetAttributeFn>("getxattr");
    return emu::AttributeOf(real, path, name, value, size);
}

__attribute__((visibility("default"))) ssize_t lgetxattr(const char* path, const char* name, void* value,
                                                         size_t size) {
    static auto real = Next<emu::GetAttributeFn>("lgetxattr");
    return emu::AttributeOf(real, path, name, value, size);
}

__attribute__((visibility("default"))) int faccessat(int dirfd, const char* path, int mode, int flags) {
    int result = 0;
    if (emu::Serve<int>("access", dirfd, path, result, [&](const emu::HostView& view, const std::string& p) {
            return emu::AccessEntry(view, p, mode, !(flags & AT_SYMLINK_NOFOLLOW));
        }))
        return result;
    static auto real = Next<int (*)(int, const char*, int, int)>("faccessat");
    return real(dirfd, path, mode, flags);
}

__attribute__((visibility("default"))) int access(const char* path, int mode) {
    // Routed through faccessat, so access is served and counted once, as access.
    return faccessat(AT_FDCWD, path, mode, 0);
}

}  // extern "C"
