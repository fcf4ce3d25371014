// The state file: the model as commands left it, shared by every process
// that runs against the same topology. Each request runs under an exclusive
// lock on a companion lock file, on the newest saved state, and a change is
// saved by writing a temporary file and renaming it over the old one, so a
// reader never sees half a file and two runs never lose each other's change.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "emu/model/model.h"

namespace emu {

class StateStore {
public:
    // `topologyDigest` ties the file to the topology it started from.
    StateStore(std::string path, std::string topologyDigest);
    ~StateStore();
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    const std::string& path() const { return path_; }

    // How long a request waits for another process's hold on the file
    // before it fails (TopologyError); negative: as long as it takes.
    void SetLockWait(double seconds) { lockWaitSeconds_ = seconds; }

    // Runs `step` on the current state: `model` is refreshed from the file
    // when another process changed it (or reset to `topology` when the file
    // is gone), and saved afterwards when `step` returns true.
    // Throws TopologyError when the file cannot be read, parsed or written.
    void Transact(Model& model, const Model& topology, const std::function<bool(Model&)>& step);

    // Removes the saved state (under the lock); the next run starts from the
    // topology. Only a regular file that is a state file (or empty) is
    // removed, never through a symbolic link; anything else throws
    // TopologyError and stays.
    void Reset();

    // Reads and checks the file without keeping anything; throws TopologyError.
    static void Validate(const std::string& path, const std::string& topologyDigest, double lockWaitSeconds = -1);

private:
    void Lock();
    void WaitForLock(const std::string& lockPath);
    void Unlock();
    void UnlockAfterRefusal();
    void Refresh(Model& model, const Model& topology);
    void Save(const Model& model);
    void RemoveStaleTemporaries() const;
    void RemoveStateFile() const;

    std::string path_;
    std::string digest_;
    int lockFd_ = -1;
    bool createdLock_ = false;  // the lock file held was made by this store
    double lockWaitSeconds_ = -1;
    bool loaded_ = false;
    // Identity of the file last loaded or written, to notice other writers.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    long long mtimeNs_ = 0;
    off_t size_ = -1;
};

// A stable digest of a topology document (its canonical JSON text).
std::string TopologyDigest(const Model& topology);

}  // namespace emu
