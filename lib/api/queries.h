// The object model: devices, volumes and hot spares of an adapter.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

// Counts are written even when the look-up fails. After a scan of the
// adapter that failed they count what it found and return its status.
QvsLib2Status QvsLib2GetDeviceCount(const uint32_t* adapterKey, uint32_t* count);
QvsLib2Status QvsLib2GetVolumeCount(const uint32_t* adapterKey, uint32_t* count);
QvsLib2Status QvsLib2GetHotSpareCount(const uint32_t* adapterKey, uint32_t* count);
QvsLib2Status QvsLib2GetVolumePhysDiskCount(const uint32_t* volumeKey, uint32_t* count);
// By key when deviceKey is not null, else by index in the adapter's list.
QvsLib2Status QvsLib2GetDeviceInfo(const uint32_t* adapterKey, uint32_t index, const uint32_t* deviceKey,
                                   void* buffer, uint32_t* size);
