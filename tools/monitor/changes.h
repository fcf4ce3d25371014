// What changed on a controller between two readings, as events in the order
// a story is told: a drive lost, the volume degraded, a spare taking its
// place, the rebuild and its progress, the volume optimal again.
#pragma once

#include <vector>

#include "tools/monitor/event.h"
#include "tools/monitor/view.h"

namespace monitor {

struct CompareSettings {
    int rebuildStep = 20;  // percent between RebuildNN events
};

// Appends the events from before to now. before is null for a controller
// never seen: then what is wrong now is reported once, and what is merely
// there is not. now takes over what the monitor remembers across readings
// (expected spares, the last driver event); a controller that does not
// answer keeps its last known volumes and drives, so that nothing is
// reported as gone because it could not be asked.
void Compare(const ControllerView* before, ControllerView& now, const CompareSettings& settings,
             std::vector<Event>& out);

}  // namespace monitor
