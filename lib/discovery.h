// Adapter discovery as every build shares it: the adapter objects, IOC Facts
// and the IR check, the chip check, IO Unit page 7 and the BIOS version. The
// transport finds its adapters with these (TransportLifecycle,
// lib/transport.h).
#pragma once

#include <stdint.h>

#include "lib/api/discovery.h"
#include "lib/api/status.h"
#include "lib/controller_names.h"
#include "lib/objects.h"

// A zero-filled adapter object at the end of the list with its key and IOC
// number, carrying the transport's handle; null when memory runs out.
AdapterObject* NewAdapter(const void* transportHandle, uint32_t iocNumber);

// Whether the family filter of the discovery flags takes this adapter.
bool FamilyAccepted(const ControllerNameRow& row, uint32_t flags);
void SetGeneration(AdapterObject& adapter, const ControllerNameRow& name);

QvsLib2Status ReadFacts(AdapterObject& adapter);
// Integrated RAID is on when the firmware offers it and IO Unit page 1 does
// not switch it off; the flag stays 0 on any failure, and a page 1 that
// cannot be read marks the adapter unreadable.
QvsLib2Status DetermineIrEnabled(AdapterObject& adapter);
// IOC Facts and the IR flag of a new adapter: the status of the IOC Facts
// request; on success the information is complete, on failure the adapter
// is unreadable.
QvsLib2Status CompleteFromFacts(AdapterObject& adapter);

// Drops the adapters of the one checked device ID whose manufacturing page 0
// does not name the expected chip.
void DropUnexpectedChips();

// Fill AdapterInfo fields; a failed read leaves them as they were.
void ReadIoUnitPage7(AdapterObject& adapter);
void ReadBiosVersion(AdapterObject& adapter);
