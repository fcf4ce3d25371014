// Reads what the monitor compares from one controller, through the library
// only (write protection on), in one pass of the answer cache.
#pragma once

#include <cstdint>
#include <string>

#include "lib/api/records.h"
#include "tools/monitor/event.h"
#include "tools/monitor/view.h"

namespace monitor {

enum class ReadOutcome {
    Complete,    // every volume, member and drive was read
    Down,        // the controller does not answer; view.reach says how
    Unreadable,  // it answered, but not everything could be read: nothing in view may be compared
};

// Fills view (its index, PCI address, reach, volumes, drives and hot spares)
// for the controller at index in discovery order, and info with the
// library's record of it (whose reading costs a read of the boot image). rescan asks the library to scan the controller again
// first, so that a change since the last read shows.
ReadOutcome ReadController(uint32_t index, bool rescan, ControllerView& view, AdapterInfo& info, std::string& why);

// Names the block device of the drive or volume each of the events from
// first to end is about, where the host has one (the drive's own before its
// volume's); view is the controller's reading the events came from.
void NameOsDevices(const AdapterInfo& adapter, const ControllerView& view, Event* first, Event* end);

// Where the controller at index sits ("0000:03:00.0"), as its driver says;
// "" when the library knows no such controller.
std::string ControllerAddress(uint32_t index);

}  // namespace monitor
