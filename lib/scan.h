// The adapter scan: devices, volumes, member disks and hot spares.
#pragma once

#include "lib/objects.h"
#include "lib/status.h"

QvsLib2Status ScanAdapter(AdapterObject& adapter);

// Releases the adapter's devices, volumes, members and hot spares.
void ReleaseModel(AdapterObject& adapter);
