// What the firmware was asked, for measuring: every request the firmware
// processes can be appended as one line to a log file, with the time a
// real controller would have taken for it under a simple latency model
// (a cost per configuration request, per command that reaches a drive or
// an expander, and per RAID action). Both are off unless switched on.
#pragma once

#include <cstdint>
#include <string>

#include "emu/firmware/firmware.h"

namespace emu {

struct LatencyModel {
    uint32_t configUs = 0;  // configuration pages, facts, toolbox: the IOC answers itself
    uint32_t driveUs = 0;   // SCSI and SATA pass-through, SMP, SEP: a round trip to a device
    uint32_t raidUs = 0;    // RAID actions that change the configuration
};

// QUILLARC_EMU_LATENCY: "config=US,drive=US,raid=US" (any subset; empty =
// no costs). Throws TopologyError for anything else.
LatencyModel LatencySetting(const char* text);

// Appends to `path` from now on (empty = no log); the latency model gives
// each line its cost.
void StartRequestLog(const std::string& path, const LatencyModel& latency);
void StopRequestLog();

// One line naming the request's kind, e.g. "config 0x0F/0x12.0 read",
// "scsi 0x12/0x83", "raid-action 0x20"; without the adapter or the cost.
std::string DescribeRequest(const Request& request);
uint32_t ModelledCostUs(const Request& request, const LatencyModel& latency);

void LogRequest(const Adapter& adapter, const Request& request);

// Held by the firmware while it processes a request: logs the request the
// host sent, not the ones the firmware replays to itself underneath.
class LoggedRequest {
public:
    LoggedRequest(const Adapter& adapter, const Request& request);
    ~LoggedRequest();
    LoggedRequest(const LoggedRequest&) = delete;
    LoggedRequest& operator=(const LoggedRequest&) = delete;
};

}  // namespace emu
