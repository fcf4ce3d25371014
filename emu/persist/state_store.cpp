#include "emu/persist/state_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "emu/persist/model_json.h"

namespace emu {

namespace {

constexpr const char* kFormat = "quillarc-emu state 1";

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// A field of another type is as foreign as a missing one.
std::string StringField(const nlohmann::json& doc, const char* name) {
    const auto it = doc.find(name);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Whether text that is not JSON is a state file cut short (by a full disk or
// a crash of the machine): it is still ours to replace. The writer puts the
// format first; anything else, a topology or somebody's notes, is not ours,
// and --reset must never take it for a state file.
bool CutShortState(const std::string& text) {
    const std::string expected = std::string("{\"format\":\"") + kFormat + "\"";
    std::string start;  // the text without the blanks between its tokens
    bool inString = false;
    for (char c : text) {
        if (start.size() == expected.size()) break;
        if (inString || (c != ' ' && c != '\n' && c != '\t' && c != '\r')) start += c;
        if (c == '"') inString = !inString;
    }
    return text.empty() || start == expected;
}

// Whether a reset may remove a file with this text: a state file, however
// spoilt, or an empty file.
bool IsStateText(const std::string& text) {
    try {
        const nlohmann::json doc = nlohmann::json::parse(text);
        return doc.is_object() && StringField(doc, "format") == kFormat;
    } catch (const nlohmann::json::exception&) {
        return CutShortState(text);
    }
}

[[noreturn]] void NotAStateFile(const std::string& path, const std::string& advice) {
    throw TopologyError("state file " + path + " is not an emulator state file; " + advice);
}

Model ParseState(const std::string& text, const std::string& path, const std::string& digest) {
    const char* const kNotOurs = "name another file with --state";
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        if (!CutShortState(text)) NotAStateFile(path, kNotOurs);
        throw TopologyError("state file " + path + " is corrupt (not valid JSON); run with --reset to start over");
    }
    if (!doc.is_object() || StringField(doc, "format") != kFormat) NotAStateFile(path, kNotOurs);
    if (!doc.contains("model"))
        throw TopologyError("state file " + path + " is corrupt (no model); run with --reset to start over");
    if (StringField(doc, "topology") != digest)
        throw TopologyError("state file " + path + " belongs to another topology; run with --reset to start over");
    try {
        return ModelFromJson(doc["model"]);
    } catch (const TopologyError& e) {
        throw TopologyError("state file " + path + " is corrupt (" + e.what() + "); run with --reset to start over");
    }
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

}  // namespace

std::string TopologyDigest(const Model& topology) {
    std::string text = ModelToJson(topology).dump();
    uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

StateStore::StateStore(std::string path, std::string digest) : path_(std::move(path)), digest_(std::move(digest)) {}

StateStore::~StateStore() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

void StateStore::WaitForLock(const std::string& lockPath) {
    if (lockWaitSeconds_ < 0) {
        while (::flock(lockFd_, LOCK_EX) != 0)
            if (errno != EINTR) throw TopologyError(ErrnoText("cannot lock", lockPath));
        return;
    }
    // Another process's request holds the file for milliseconds; a holder
    // that keeps it longer than a request may take is stuck, and waiting on
    // it would hang this program for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(lockWaitSeconds_);
    for (;;) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) throw TopologyError(ErrnoText("cannot lock", lockPath));
        if (std::chrono::steady_clock::now() >= deadline)
            throw TopologyError("state file " + path_ + " is locked by another process");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void StateStore::Lock() {
    const std::string lockPath = path_ + ".lock";
    for (;;) {
        if (lockFd_ < 0) {
            lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            createdLock_ = lockFd_ >= 0;
            if (lockFd_ < 0) lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lockFd_ < 0) throw TopologyError(ErrnoText("cannot open lock file", lockPath));
        }
        WaitForLock(lockPath);
        // A lock file removed or replaced meanwhile locks out nobody who
        // opens the path now: lock the one that is there instead.
        struct stat held, named;
        if (::fstat(lockFd_, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return;
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

void StateStore::RemoveStaleTemporaries() const {
    // Saves happen under the lock, so any temporary file seen while holding
    // it was left by a process that died while saving.
    const size_t slash = path_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    const std::string prefix = path_.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp.";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
        ::unlinkat(::dirfd(d), name.c_str(), 0);
    }
    ::closedir(d);
}

void StateStore::Unlock() {
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);
}

void StateStore::UnlockAfterRefusal() {
    // A file refused is left as it was found: a lock file this store made
    // beside it goes again, still held, so a process waiting on it looks
    // for the path once more (Lock) instead of keeping a removed file.
    const std::string lockPath = path_ + ".lock";
    struct stat held, named;
    if (createdLock_ && lockFd_ >= 0 && ::fstat(lockFd_, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(lockPath.c_str());
    Unlock();
}

void StateStore::Refresh(Model& model, const Model& topology) {
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT) throw TopologyError(ErrnoText("cannot read state file", path_));
        if (!loaded_ || size_ != -1) model = topology;
        loaded_ = true;
        size_ = -1;
        return;
    }
    long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (loaded_ && st.st_dev == device_ && st.st_ino == inode_ && mtime == mtimeNs_ && st.st_size == size_) return;
    std::string text;
    if (!ReadFile(path_, text)) throw TopologyError(ErrnoText("cannot read state file", path_));
    model = ParseState(text, path_, digest_);
    loaded_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    mtimeNs_ = mtime;
    size_ = st.st_size;
}

void StateStore::Save(const Model& model) {
    RemoveStaleTemporaries();
    nlohmann::json doc = {{"format", kFormat}, {"topology", digest_}, {"model", ModelToJson(model)}};
    std::string text = doc.dump(1) + "\n";
    std::string temp = path_ + ".tmp." + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw TopologyError(ErrnoText("cannot write state file", temp));
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            throw TopologyError(ErrnoText("cannot write state file", temp));
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw TopologyError(ErrnoText("cannot write state file", path_));
    }
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
        mtimeNs_ = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        size_ = st.st_size;
    }
}

void StateStore::Transact(Model& model, const Model& topology, const std::function<bool(Model&)>& step) {
    Lock();
    try {
        Refresh(model, topology);
        if (step(model)) Save(model);
    } catch (...) {
        // What the step changed may not be in the file: the next request
        // starts again from what the file holds.
        loaded_ = false;
        try {
            Refresh(model, topology);
        } catch (...) {
        }
        Unlock();
        throw;
    }
    Unlock();
}

void StateStore::RemoveStateFile() const {
    // Whatever the path names, only a state file of ours goes: a path given
    // by mistake (a topology, a link to a system file) must survive a reset.
    struct stat named;
    if (::lstat(path_.c_str(), &named) != 0) {
        if (errno == ENOENT) return;
        throw TopologyError(ErrnoText("cannot remove state file", path_));
    }
    if (S_ISLNK(named.st_mode)) throw TopologyError("state file " + path_ + " is a symbolic link; not removed");
    if (!S_ISREG(named.st_mode)) throw TopologyError("state file " + path_ + " is not a regular file; not removed");
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw TopologyError(ErrnoText("cannot read state file", path_));
    std::string text;
    struct stat opened;
    bool readable = ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    char buffer[65536];
    for (ssize_t n = 1; readable && n != 0;) {
        n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
        readable = n >= 0 || errno == EINTR;
    }
    ::close(fd);
    if (!readable) throw TopologyError("cannot read state file " + path_ + "; not removed");
    if (!IsStateText(text)) NotAStateFile(path_, "not removed");
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
        throw TopologyError(ErrnoText("cannot remove state file", path_));
}

void StateStore::Reset() {
    Lock();
    try {
        RemoveStateFile();
    } catch (...) {
        UnlockAfterRefusal();
        throw;
    }
    Unlock();
    loaded_ = false;
}

void StateStore::Validate(const std::string& path, const std::string& digest, double lockWaitSeconds) {
    // Taking the lock shows what every request will need: a directory that
    // exists and a lock file that can be opened and locked.
    StateStore store(path, digest);
    store.SetLockWait(lockWaitSeconds);
    store.Lock();
    try {
        std::string text;
        if (::access(path.c_str(), F_OK) == 0) {
            if (!ReadFile(path, text)) throw TopologyError(ErrnoText("cannot read state file", path));
            ParseState(text, path, digest);
        }
    } catch (...) {
        store.UnlockAfterRefusal();
        throw;
    }
    store.Unlock();
}

}  // namespace emu
