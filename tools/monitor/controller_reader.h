// Reads what the monitor compares from one controller, through the library
// only (write protection on), in one pass of the answer cache.
#pragma once

#include <cstdint>
#include <string>

#include "tools/monitor/view.h"

namespace monitor {

enum class ReadOutcome {
    Complete,    // every volume, member and drive was read
    Down,        // the controller does not answer; view.reach says how
    Unreadable,  // it answered, but not everything could be read: nothing in view may be compared
};

// Fills view (its index, PCI address, reach, volumes, drives and hot spares)
// for the controller at index in discovery order. rescan asks the library to
// scan the controller again first, so that a change since the last read shows.
ReadOutcome ReadController(uint32_t index, bool rescan, ControllerView& view, std::string& why);

}  // namespace monitor
