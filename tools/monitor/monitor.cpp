#include "tools/monitor/monitor.h"

#include <time.h>

#include <algorithm>
#include <set>

#include "commands/os_device.h"
#include "lib/api/qvslib2.h"
#include "tools/monitor/changes.h"
#include "tools/monitor/controller_reader.h"
#include "tools/monitor/destinations.h"

namespace monitor {

namespace {

// The driver keeps at most a few dozen events; more than this in one read is
// a driver that repeats itself, and must not hold the monitor.
constexpr int kMostEventsPerRead = 1024;

int64_t Now() { return static_cast<int64_t>(::time(nullptr)); }

double Monotonic() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Sleeps in short steps so that a signal ends the wait at once.
void SleepFor(double seconds, volatile const bool& stopping) {
    const double until = Monotonic() + seconds;
    while (!stopping) {
        const double left = until - Monotonic();
        if (left <= 0) return;
        const double step = std::min(left, 0.2);
        timespec t{static_cast<time_t>(step), static_cast<long>((step - static_cast<double>(static_cast<time_t>(step))) * 1e9)};
        nanosleep(&t, nullptr);
    }
}

void Stamp(std::vector<Event>& events) {
    const int64_t now = Now();
    for (Event& e : events) e.time = now;
}

}  // namespace

bool Monitor::Start(std::string& why) {
    if (QvsLib2Init() != kQvsOk) {
        why = "the controller library cannot start";
        return false;
    }
    // The monitor only looks: the library refuses anything that could change
    // a controller before it reaches the driver.
    QvsLib2SetWriteProtect(1);
    if (QvsLib2GetAdapterCount(&adapterCount_, kDiscoveryOptions) != kQvsOk || adapterCount_ == 0) {
        why = "no controller found";
        return false;
    }
    for (uint32_t index : options_.controllers) {
        if (index >= adapterCount_) {
            why = "no controller " + std::to_string(index);
            return false;
        }
    }
    return true;
}

void Monitor::Stop() { QvsLib2Teardown(); }

bool Monitor::Watched(uint32_t index) const {
    return options_.controllers.empty() ||
           std::find(options_.controllers.begin(), options_.controllers.end(), index) != options_.controllers.end();
}

void Monitor::LoadRemembered() {
    std::string warning;
    if (!LoadState(options_.stateDir, state_, warning)) {
        Warn(warning + "; starting afresh");
        return;
    }
    if (!warning.empty()) Warn(warning);
    if (state_.undelivered.empty()) return;
    std::vector<Event> pending;
    pending.swap(state_.undelivered);
    Report(pending);
}

bool Monitor::Report(std::vector<Event>& events) {
    std::string error;
    bool saved = true;
    // Each event leaves the list once delivered: only the one being
    // delivered when the monitor is killed can reach a destination twice.
    state_.undelivered = events;
    for (const Event& e : events) {
        saved = SaveState(options_.stateDir, state_, error) && saved;
        Deliver(options_.destinations, {e});
        state_.undelivered.erase(state_.undelivered.begin());
    }
    saved = SaveState(options_.stateDir, state_, error) && saved;
    // Said once a cycle, and not at all while it keeps failing the same way.
    if (!saved && error != lastSaveError_) Warn(error + "; what changed will be reported again");
    lastSaveError_ = saved ? "" : error;
    return saved;
}

void Monitor::EnableEventQueues() {
    // Every kind of event may tell of a change; a type the driver does not
    // log would leave the change to the next full reading.
    uint32_t all[kEventTypeWords];
    for (uint32_t& word : all) word = 0xFFFFFFFF;
    for (const auto& entry : keys_) {
        EventQuery query{};
        if (QvsLib2QueryEvents(&entry.second, &query) != kQvsOk) continue;
        bool enabled = true;
        for (uint32_t word : query.types) enabled = enabled && word == 0xFFFFFFFF;
        if (!enabled) QvsLib2EnableEvents(&entry.second, all);
    }
}

bool Monitor::Rediscover() {
    QvsLib2Teardown();
    scanned_ = false;
    keys_.clear();
    adapterCount_ = 0;
    if (QvsLib2Init() != kQvsOk) return false;
    QvsLib2SetWriteProtect(1);
    return QvsLib2GetAdapterCount(&adapterCount_, kDiscoveryOptions) == kQvsOk;
}

bool Monitor::FullCycle() {
    bool discovered = true;
    if (rediscover_) discovered = Rediscover();
    rediscover_ = false;
    std::vector<Event> events;
    std::set<std::string> seen;
    bool complete = discovered;
    keys_.clear();
    // A driver reloaded since the last cycle numbers its hosts anew.
    ForgetOsHosts();
    QvsLib2BeginCommand();
    for (uint32_t index = 0; discovered && index < adapterCount_; ++index) {
        if (!Watched(index)) continue;
        ControllerView now;
        std::string why;
        AdapterInfo adapter{};
        const ReadOutcome outcome = ReadController(index, scanned_, now, adapter, why);
        if (outcome == ReadOutcome::Unreadable) {
            Warn("controller " + std::to_string(index) + " could not be read (" + why + "); nothing is compared");
            complete = false;
            if (!now.pciAddress.empty()) seen.insert(now.pciAddress);
            continue;
        }
        if (outcome == ReadOutcome::Down) rediscover_ = true;
        const auto was = known_.find(now.pciAddress);
        const size_t first = events.size();
        Compare(was == known_.end() ? nullptr : &was->second, now, options_.compare, events);
        seen.insert(now.pciAddress);
        if (now.reach == Reach::Ok) {
            NameOsDevices(adapter, now, events.data() + first, events.data() + events.size());
            keys_[now.pciAddress] = adapter.adapterKey;
        }
        known_[now.pciAddress] = now;
    }
    QvsLib2EndCommand();
    scanned_ = true;
    // A controller seen before that discovery no longer finds is gone; one
    // whose number is not watched is left as it was.
    for (auto& entry : known_) {
        if (seen.count(entry.first) || !Watched(entry.second.index) || !discovered) continue;
        ControllerView gone;
        gone.index = entry.second.index;
        gone.pciAddress = entry.first;
        gone.reach = Reach::Gone;
        Compare(&entry.second, gone, options_.compare, events);
        entry.second = gone;
        rediscover_ = true;
    }
    Stamp(events);
    complete = Report(events) && complete;
    if (complete) facts_.lastSuccess = Now();
    WriteMetrics();
    return complete;
}

bool Monitor::EventsArrived() {
    if (rediscover_) return true;
    bool arrived = false;
    for (auto& entry : known_) {
        ControllerView& c = entry.second;
        const auto key = keys_.find(entry.first);
        if (c.reach != Reach::Ok || key == keys_.end()) continue;
        for (int i = 0; i < kMostEventsPerRead; ++i) {
            EventRecord record{};
            const QvsLib2Status status = QvsLib2GetEvent(&key->second, &record);
            if (status == kQvsNoEvent) break;
            if (status != kQvsOk) {
                // A queue that cannot be read says nothing happened no more
                // than that something did: read the controller itself.
                arrived = true;
                break;
            }
            // Contexts rise by one per event and may wrap.
            if (!c.anyEventSeen || static_cast<int32_t>(record.context - c.lastEventContext) > 0) {
                arrived = true;
                c.lastEventContext = record.context;
                c.anyEventSeen = true;
            }
        }
    }
    return arrived;
}

void Monitor::FinishQuietCycle() {
    // Every queue was read (a failed read would have called for a reading).
    facts_.lastSuccess = Now();
    WriteMetrics();
}

void Monitor::WriteMetrics() {
    // A cycle runs from the end of the last one: the first takes the
    // discovery with it, a full reading the event reads that called for it.
    const uint64_t total = QvsLib2GetExchangeCount();
    facts_.cycleRequests = total - cycleStart_;
    facts_.requestsTotal = total;
    cycleStart_ = total;
    if (options_.textfileDir.empty()) return;
    std::string error;
    if (!ReplaceFile(options_.textfileDir + "/quillarc.prom", MetricsText(known_, facts_), error)) Warn(error);
}

CheckResult Monitor::Check() {
    std::vector<ControllerView> now;
    std::vector<uint32_t> unreadable;
    QvsLib2BeginCommand();
    for (uint32_t index = 0; index < adapterCount_; ++index) {
        if (!Watched(index)) continue;
        ControllerView view;
        std::string why;
        AdapterInfo adapter{};
        if (ReadController(index, false, view, adapter, why) == ReadOutcome::Unreadable) {
            unreadable.push_back(index);
        } else {
            now.push_back(view);
        }
    }
    QvsLib2EndCommand();
    // The plugin leaves the state as it found it; a state it cannot use
    // only means it cannot tell whether spares are missing.
    Known remembered;
    PeekState(options_.stateDir, remembered);
    return Evaluate(now, unreadable, remembered);
}

bool Monitor::SendTest() {
    std::vector<Event> events;
    for (uint32_t index = 0; index < adapterCount_; ++index) {
        if (!Watched(index)) continue;
        Event e;
        e.name = "TestMessage";
        e.severity = SeverityOf(e.name);
        e.controller = index;
        // Only its name is wanted: a test message must not wait on a reading.
        e.pciAddress = ControllerAddress(index);
        e.message = "a test of where quillarc-monitor's events go";
        events.push_back(e);
    }
    Stamp(events);
    Deliver(options_.destinations, events);
    return !events.empty();
}

int Monitor::Run(volatile const bool& stopping) {
    LoadRemembered();
    long cycles = 0;
    bool complete = FullCycle();
    EnableEventQueues();
    double lastFull = Monotonic();
    while (!stopping && (options_.cycles == 0 || ++cycles < options_.cycles)) {
        SleepFor(options_.poll, stopping);
        if (stopping) break;
        // The events that told of a change a reading then missed are read
        // already: a reading that failed is tried again at the next poll.
        const bool arrived = EventsArrived();
        if (arrived || !complete || Monotonic() - lastFull >= options_.delay) {
            complete = FullCycle();
            lastFull = Monotonic();
        } else {
            FinishQuietCycle();
        }
    }
    return 0;
}

}  // namespace monitor
