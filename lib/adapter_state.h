// What the library keeps about adapters that stopped answering.
#pragma once

#include "lib/api/adapter_state.h"
#include "lib/objects.h"

// Marks the adapter down, with what the transport can tell about why; the
// first word stands (a later look cannot know better what happened then).
void NoteAdapterDown(AdapterObject& adapter);

inline bool AdapterIsDown(const AdapterObject& adapter) { return adapter.down.state != kAdapterAnswering; }
