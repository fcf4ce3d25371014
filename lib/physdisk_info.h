// The record of a RAID physical disk (a volume member or a hot spare).
#pragma once

#include <stdint.h>

#include "lib/api/physdisk_info.h"
#include "lib/api/status.h"
#include "lib/objects.h"

// Re-reads the disk's pages and identity into record (from the object's
// number and map).
QvsLib2Status FillPhysDiskInfo(PhysDiskObject& disk, PhysDiskInfo& record);
// Creates a physical-disk object for disk number `number`, appends it to
// list and fills its record. owner gives the bus and target of its identity.
QvsLib2Status AddPhysDiskObject(AdapterObject& adapter, PhysDiskObject*& list, uint8_t number, uint32_t ownerBus,
                                uint32_t ownerTarget, PhysDiskObject** created);
