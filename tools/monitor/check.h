// The monitoring-plugin mode: one line with performance data and the exit
// status Nagios, Icinga and their kin act on.
#pragma once

#include <string>
#include <vector>

#include "tools/monitor/state_file.h"

namespace monitor {

enum CheckStatus { kCheckOk = 0, kCheckWarning = 1, kCheckCritical = 2, kCheckUnknown = 3 };

struct CheckResult {
    CheckStatus status = kCheckOk;
    std::string line;  // "QUILLARC <STATUS> - summary | perfdata"
};

// now: the controllers just read (those that could not be read at all are in
// unreadable, by index). remembered: the monitor's saved state, if any, which
// alone knows how many spares there were.
CheckResult Evaluate(const std::vector<ControllerView>& now, const std::vector<uint32_t>& unreadable,
                     const Known& remembered);

// The line for a check that could not look at all (no driver, no controller).
CheckResult Unknown(const std::string& why);

}  // namespace monitor
