// What the program says about a controller that stopped answering, in LIST
// and when a command opens it, and the state JSON documents carry.
#pragma once

#include <stdint.h>

#include "commands/json_writer.h"
#include "lib/api/qvslib2.h"

// Prints the line for an adapter that is down; false (and nothing printed)
// when it still answers or no such adapter exists.
bool ReportAdapterDown(uint32_t index);

// `state` ("ok", "unreadable", "fault", "reset", "not_responding") and
// `fault_code` (null but in FAULT) as fields of the open object; a
// controller that is not down is "unreadable" when what it is could not be
// read.
void WriteJsonControllerState(JsonWriter& out, uint32_t index, bool unreadable);
