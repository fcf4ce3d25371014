// RAID actions by object key (the actions are in lib/api/wire/raid_action.h).
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "lib/api/wire/raid_action.h"

QvsLib2Status QvsLib2RaidAction(const uint32_t* objectKey, uint8_t action);
