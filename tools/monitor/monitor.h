// The watch itself: full readings of every watched controller, compared with
// what was last seen, and in between cheap reads of the driver's event queue
// that bring the next full reading forward when anything happened.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/monitor/check.h"
#include "tools/monitor/metrics.h"
#include "tools/monitor/options.h"
#include "tools/monitor/state_file.h"

namespace monitor {

class Monitor {
public:
    explicit Monitor(const Options& options) : options_(options) {}

    // Starts the library (write protection on) and finds the controllers;
    // false with why when there is no library or no controller.
    bool Start(std::string& why);
    void Stop();

    // Reads the saved state; a state that cannot be used is set aside.
    void LoadRemembered();
    // One full reading: compares, reports, saves the state and the metrics.
    // False when a controller could not be read or the state not saved.
    bool FullCycle();
    // Reads the event queues; true when an event arrived or a controller
    // stopped answering (both call for a full reading).
    bool EventsArrived();
    // Writes the metrics file after an event-queue cycle that called for no
    // reading.
    void FinishQuietCycle();

    // The controllers read now, for the plugin mode (nothing is saved).
    CheckResult Check();
    // A TestMessage event for each watched controller.
    bool SendTest();

    // The daemon: until a signal (or the cycles asked for).
    int Run(volatile const bool& stopping);

private:
    bool Watched(uint32_t index) const;
    // Discovery again: a controller that went away may have come back.
    bool Rediscover();
    void WriteMetrics();

    // Saves the state with the events not yet delivered before each one is
    // delivered: a monitor killed on the way delivers the rest at its next start.
    // False when the state could not be saved.
    bool Report(std::vector<Event>& events);
    void EnableEventQueues();

    const Options& options_;
    Remembered state_;
    Known& known_ = state_.known;
    uint32_t adapterCount_ = 0;
    bool scanned_ = false;  // the library has scanned since it started
    bool rediscover_ = false;
    std::map<std::string, uint32_t> keys_;  // adapter keys by PCI address, of answering controllers
    CycleFacts facts_;
    uint64_t cycleStart_ = 0;
    std::string lastSaveError_;
};

}  // namespace monitor
