// The monitor's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/monitor/changes.h"
#include "tools/monitor/destinations.h"

namespace monitor {

enum class Mode { Daemon, Oneshot, Check, Test };

struct Options {
    Mode mode = Mode::Daemon;
    std::vector<uint32_t> controllers;  // empty: every controller
    double delay = 60;                  // seconds between full re-reads
    double poll = 5;                    // seconds between event-queue reads
    long cycles = 0;                    // stop after this many cycles; 0: until a signal
    std::string stateDir = "/var/lib/quillarc-monitor";
    std::string textfileDir;
    CompareSettings compare;
    Destinations destinations;
};

extern const char kUsage[];

// 0 when the options are usable; -1 after printing help or the version;
// else the exit status of a usage error (printed).
int ParseOptions(int argc, char** argv, Options& options);

}  // namespace monitor
