// The emulated controller for in-process use: tests and benchmarks load a
// topology, issue driver ioctls or raw requests, and inspect or reset the
// state. The preload shim and the interposing test library sit on top.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "emu/firmware/firmware.h"
#include "emu/model/model.h"

namespace emu {

class StateStore;

class Emulator {
public:
    // The built-in default topology (docs/topology.md describes it).
    static std::unique_ptr<Emulator> FromDefaultTopology();
    // Throw TopologyError with one line naming what is wrong.
    static std::unique_ptr<Emulator> FromTopologyText(const std::string& json);
    static std::unique_ptr<Emulator> FromTopologyFile(const std::string& path);
    // As the shim does: QUILLARC_EMU_TOPOLOGY (file; unset or empty = the
    // default topology) and QUILLARC_EMU_STATE (state file; unset or empty =
    // no persistence), QUILLARC_EMU_TIME_SCALE, QUILLARC_EMU_CLOCK, and
    // QUILLARC_EMU_REQUEST_LOG with QUILLARC_EMU_LATENCY (emu/firmware/request_log.h).
    static std::unique_ptr<Emulator> FromEnvironment();

    ~Emulator();

    // Keeps the state in `path` (shared with other processes); see StateStore.
    void UseStateFile(const std::string& path);

    // Called with one line naming the file when the state file cannot be
    // used during an ioctl (the ioctl then fails with EIO).
    void OnFailure(std::function<void(const std::string&)> report);

    // Driver face: one ioctl on a descriptor of `node`. Returns 0 or -errno.
    bool ServesNode(const std::string& node) const;
    int Ioctl(const std::string& node, unsigned long request, void* record);

    // Firmware face: one request to the adapter at `index` in topology order.
    Reply Issue(size_t index, const Request& request);

    // Direct access; callers that change the model while a state file is
    // attached call Commit() afterwards to save it.
    Model& model() { return model_; }
    const Model& topology() const { return topology_; }
    // The model as it stands now: re-read from the state file when one is
    // attached (throws TopologyError when it cannot be used).
    Model Snapshot();
    void Commit();
    // Back to the topology (and the state file removed).
    void Reset();
    std::string StateJson() const;
    const std::string& digest() const { return digest_; }

    // Scales the wait of requests the firmware never answers (1 = the
    // command's own timeout, 0 = fail at once), and the wait for another
    // process's hold on the state file (1 = the driver's default request
    // timeout, after which the request fails like an unusable state file).
    void SetTimeScale(double scale);
    // That wait for a time scale (and for QUILLARC_EMU_TIME_SCALE when unset: 1).
    static double StateLockWait(double timeScale);
    static double StateLockWaitFromEnvironment();

    // The adapters' clock (seconds since their reset) for event time stamps
    // and background operations: the wall clock by default, or held at a
    // fixed reading, which only this call moves (deterministic runs).
    void FixClock(double secondsSinceReset);
    void UseWallClock();
    // QUILLARC_EMU_CLOCK: empty or "wall" = wall clock, a number of seconds
    // = fixed clock. Throws TopologyError for anything else.
    static int64_t ClockSetting(const char* text);

    static const std::string& DefaultTopologyText();

private:
    explicit Emulator(Model topology);
    template <typename F>
    auto Locked(F step);

    Model topology_;
    Model model_;
    std::string digest_;
    std::unique_ptr<StateStore> store_;
    double timeScale_ = 1.0;
    int64_t fixedClockMs_ = -1;  // -1 = wall clock
    std::function<void(const std::string&)> onFailure_;
    mutable std::recursive_mutex mutex_;
};

}  // namespace emu
