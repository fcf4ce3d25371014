// The records of RAID physical disks: volume members and hot spares.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

QvsLib2Status QvsLib2GetPhysDiskInfo(const uint32_t* diskKey, uint32_t index, const uint32_t* volumeKey,
                                     uint32_t byIndex, void* buffer, uint32_t* size);
QvsLib2Status QvsLib2GetHotSpareInfo(const uint32_t* hotSpareKey, uint32_t index, const uint32_t* adapterKey,
                                     uint32_t byIndex, void* buffer, uint32_t* size);
