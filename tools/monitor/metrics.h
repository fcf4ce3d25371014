// The node exporter textfile: every watched controller's state as metrics in
// the Prometheus text format, so that a fleet's dashboards and alerts need
// nothing but the file.
#pragma once

#include <cstdint>
#include <string>

#include "tools/monitor/state_file.h"

namespace monitor {

struct CycleFacts {
    int64_t lastSuccess = 0;  // seconds since the epoch; 0 before the first
    uint64_t cycleRequests = 0;
    uint64_t requestsTotal = 0;
};

std::string MetricsText(const Known& known, const CycleFacts& facts);

}  // namespace monitor
