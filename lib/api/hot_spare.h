// Global hot spares: creation (with the checks) and deletion.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "lib/api/volume_create.h"

QvsLib2Status QvsLib2CreateHotSpare(const uint32_t* deviceKey, CreateErrorList* errors, uint32_t commit);
QvsLib2Status QvsLib2DeleteHotSpare(const uint32_t* hotSpareKey);
