// An event as one JSON object: the line of a --json-lines file, and how an
// event not yet delivered waits in the state file across a restart.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tools/monitor/event.h"

namespace monitor {

// "2026-12-14T18:00:00Z"
std::string TimeText(int64_t secondsSinceEpoch);

nlohmann::ordered_json EventToJson(const Event& e);
// Throws nlohmann's errors on anything that is not such an object. The time
// is read from "epoch", which the state file adds (the text time is for people).
Event EventFromJson(const nlohmann::json& j);

// The event as one JSON object on one line.
std::string EventJson(const Event& e);

}  // namespace monitor
