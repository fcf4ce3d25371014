// The driver's event log: the events the firmware reported to the driver,
// which are the entries of the firmware's own event log (the firmware
// replays them when the driver starts), filtered by the driver's event types.
#pragma once

#include <cstdint>
#include <vector>

#include "emu/model/model.h"

namespace emu {

constexpr uint32_t kEventLogEntryAdded = 0x0021;
constexpr size_t kDriverEventCapacity = 50;

struct DriverEvent {
    uint32_t code = 0;
    uint32_t context = 0;  // never 0: a report's first zero context ends it
    Bytes data;            // a log entry as log page 0 carries it (48 bytes)
};

// Oldest first, at most kDriverEventCapacity (the newest ones).
std::vector<DriverEvent> DriverEvents(const Adapter& a);

}  // namespace emu
