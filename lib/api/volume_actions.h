// Actions on existing volumes: deletion, background functions, activation.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

QvsLib2Status QvsLib2DeleteVolume(const uint32_t* volumeKey, uint32_t zeroFirstBlock);
// How many hot spares deleting the volume would release: those left able to
// protect none of the volumes that remain. With an adapter key, deleting
// every volume of that adapter. Only reads the controller.
QvsLib2Status QvsLib2CountHotSparesReleased(const uint32_t* key, uint32_t* released);
// The background function 3 is the consistency check; option 1 starts a
// function.
namespace raidfunction {
constexpr uint32_t kConsistencyCheck = 3;
constexpr uint32_t kOptionStart = 1;
}  // namespace raidfunction

QvsLib2Status QvsLib2StartRaidFunction(const uint32_t* volumeKey, uint32_t function, uint32_t option, void* data,
                                       uint32_t* dataLength);
QvsLib2Status QvsLib2StopRaidFunction(const uint32_t* volumeKey, uint32_t function, uint32_t option);
// Activates an inactive (foreign) volume; 771 when the volume is active.
QvsLib2Status QvsLib2ActivateVolume(const uint32_t* volumeKey);
