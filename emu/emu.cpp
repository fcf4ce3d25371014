/*
 * Serves driver ioctls and raw firmware requests from one Model behind a recursive mutex. Every
 * such call goes through Locked, which stamps this process's clock onto each adapter and, with a
 * state file attached, runs the step inside StateStore::Transact so the shared file is read and
 * saved around it. topology_ stays the untouched starting model for Reset and for each
 * transaction. The time scale sets both the sleep for unanswered commands and the wait for another
 * process's hold on the state file.
 */
#include "emu/emu.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "emu/driver/linux_driver.h"
#include "emu/firmware/request_log.h"
#include "emu/persist/model_json.h"
#include "emu/persist/state_store.h"

namespace emu {

extern const char* const kDefaultTopologyJson;

// topology_ is declared before model_ and digest_, so both may be initialised from it here.
Emulator::Emulator(Model topology) : topology_(std::move(topology)), model_(topology_), digest_(TopologyDigest(topology_)) {}

Emulator::~Emulator() = default;

const std::string& Emulator::DefaultTopologyText() {
    static const std::string text = kDefaultTopologyJson;
    return text;
}

std::unique_ptr<Emulator> Emulator::FromDefaultTopology() { return FromTopologyText(DefaultTopologyText()); }

std::unique_ptr<Emulator> Emulator::FromTopologyText(const std::string& json) {
    return std::unique_ptr<Emulator>(new Emulator(ModelFromText(json)));
}

std::unique_ptr<Emulator> Emulator::FromTopologyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TopologyError("cannot read topology file " + path);
    std::ostringstream s;
    s << in.rdbuf();
    try {
        return FromTopologyText(s.str());
    } catch (const TopologyError& e) {
        throw TopologyError("topology file " + path + ": " + e.what());
    }
}

std::unique_ptr<Emulator> Emulator::FromEnvironment() {
    const char* topology = std::getenv("QUILLARC_EMU_TOPOLOGY");
    const char* state = std::getenv("QUILLARC_EMU_STATE");
    const char* scale = std::getenv("QUILLARC_EMU_TIME_SCALE");
    auto emulator = (topology && *topology) ? FromTopologyFile(topology) : FromDefaultTopology();
    // The scale is applied before the state file is attached, so the store's first load already
    // waits for the scaled time.
    if (scale && *scale) emulator->SetTimeScale(std::strtod(scale, nullptr));
    if (state && *state) emulator->UseStateFile(state);
    emulator->fixedClockMs_ = ClockSetting(std::getenv("QUILLARC_EMU_CLOCK"));
    const char* log = std::getenv("QUILLARC_EMU_REQUEST_LOG");
    if (log && *log) StartRequestLog(log, LatencySetting(std::getenv("QUILLARC_EMU_LATENCY")));
    return emulator;
}

void Emulator::UseStateFile(const std::string& path) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    store_ = std::make_unique<StateStore>(path, digest_);
    store_->SetLockWait(StateLockWait(timeScale_));
    // A step that changes nothing and returns false loads the file's current state into model_
    // without saving, as Snapshot does.
    store_->Transact(model_, topology_, [](Model&) { return false; });
}

int64_t Emulator::ClockSetting(const char* text) {
    if (!text || !*text || std::string(text) == "wall") return -1;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    // Rejects trailing text, negatives and NaN (which fails the >= test). For example, "12.5"
    // gives 12500 ms.
    if (*end != '\0' || !(seconds >= 0) || seconds > 4e9)
        throw TopologyError(std::string("QUILLARC_EMU_CLOCK: \"") + text + "\" is neither \"wall\" nor seconds since reset");
    return static_cast<int64_t>(seconds * 1000);
}

void Emulator::FixClock(double secondsSinceReset) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    fixedClockMs_ = static_cast<int64_t>(secondsSinceReset * 1000);
}

void Emulator::UseWallClock() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    fixedClockMs_ = -1;
}

double Emulator::StateLockWait(double timeScale) {
    constexpr double kDriverRequestTimeout = 10;
    // For example, a scale of 0.5 gives 5 seconds. A zero or negative scale gives no wait.
    return kDriverRequestTimeout * (timeScale > 0 ? timeScale : 0);
}

double Emulator::StateLockWaitFromEnvironment() {
    const char* scale = std::getenv("QUILLARC_EMU_TIME_SCALE");
    return StateLockWait(scale && *scale ? std::strtod(scale, nullptr) : 1);
}

void Emulator::SetTimeScale(double scale) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    timeScale_ = scale;
    if (store_) store_->SetLockWait(StateLockWait(timeScale_));
}

template <typename F>
auto Emulator::Locked(F step) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The clock is this process's; the model may just have been re-read.
    auto timed = [&](Model& m) {
        for (auto& a : m.adapters) a.fixedClockMs = fixedClockMs_;
        return step(m);
    };
    if (!store_) return timed(model_);
    // The step's result type must carry `changed`, which decides whether the transaction saves.
    decltype(step(model_)) result{};
    store_->Transact(model_, topology_, [&](Model& m) {
        result = timed(m);
        return result.changed;
    });
    return result;
}

void Emulator::OnFailure(std::function<void(const std::string&)> report) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    onFailure_ = std::move(report);
}

bool Emulator::ServesNode(const std::string& node) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return NodeServed(topology_, node);
}

int Emulator::Ioctl(const std::string& node, unsigned long request, void* record) {
    DriverOutcome out;
    try {
        out = Locked([&](Model& m) { return DriverIoctl(m, node, request, record); });
    } catch (const std::exception& e) {
        // The state file became unusable under us.
        std::function<void(const std::string&)> report;
        {
            std::lock_guard<std::recursive_mutex> guard(mutex_);
            // The callback is copied so it runs after the mutex is released, without blocking
            // other threads.
            report = onFailure_;
        }
        if (report) report(e.what());
        return -EIO;
    }
    // The sleep comes after Locked has released the mutex. For example, waitSeconds 30 at scale
    // 0.1 sleeps 3 seconds before the ETIMEDOUT result is returned.
    if (out.waitSeconds && timeScale_ > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(out.waitSeconds * timeScale_));
    return out.result;
}

Reply Emulator::Issue(size_t index, const Request& request) {
    return Locked([&](Model& m) {
        // An index past the adapters behaves like firmware that never answers.
        if (index >= m.adapters.size()) {
            Reply none;
            none.noReply = true;
            return none;
        }
        return ProcessRequest(m.adapters[index], request);
    });
}

void Emulator::Commit() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!store_) return;
    // The copy is taken first because the transaction may overwrite model_ with the file before
    // the step runs. The step restores it and always asks to save.
    Model mine = model_;
    // Save this process's model as it stands, whatever the file holds.
    store_->Transact(model_, topology_, [&](Model& m) {
        m = mine;
        return true;
    });
}

Model Emulator::Snapshot() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (store_) store_->Transact(model_, topology_, [](Model&) { return false; });
    return model_;
}

void Emulator::Reset() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    model_ = topology_;
    // The in-memory model goes back to the topology even without a state file.
    if (store_) store_->Reset();
}

std::string Emulator::StateJson() const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Shows only this process's copy, without re-reading the state file.
    return ModelToJson(model_).dump(1);
}

}  // namespace emu
