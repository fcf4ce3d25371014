// The record of a RAID volume: settings from its pages, status from the
// firmware's indicator.
#pragma once

#include <stdint.h>

#include "lib/api/records.h"
#include "lib/api/status.h"

QvsLib2Status QvsLib2GetVolumeInfo(const uint32_t* volumeKey, uint32_t index, const uint32_t* adapterKey,
                                   uint32_t byIndex, void* buffer, uint32_t* size);
// The status part (100 bytes) of the volume's record.
QvsLib2Status QvsLib2GetVolumeIndicator(const uint32_t* volumeKey, VolumeStatus* status);
