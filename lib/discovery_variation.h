// What differs per build in finding adapters and completing their records.
// Each build compiles one implementation: lib/linux/ walks the driver's
// control nodes, lib/direct/ finds the controllers on PCI.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "lib/objects.h"

// Adds every adapter of this build to the context (lib/discovery.h has the
// helpers). running takes the status of each adapter whose object could not
// be made or whose IOC Facts could not be read; it is left alone otherwise.
void FindAdapters(uint32_t flags, QvsLib2Status& running);

// What discovery answers once FindAdapters is done: on Linux every adapter
// is scanned now; the direct builds scan each at its first information
// completion.
QvsLib2Status FinishDiscovery(QvsLib2Status running);

// QvsLib2GetAdapterInfo for one selected adapter: brings its record up to
// date and copies at most size bytes of it.
QvsLib2Status CompleteAdapterInfo(AdapterObject& adapter, AdapterInfo* buffer, uint32_t size);
