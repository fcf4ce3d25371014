// The DISPLAY command: the full report of one controller.
#pragma once

#include <stdint.h>

#include "frontend/pal.h"
#include "lib/records.h"

struct Controller;

int CmndDisplay(Controller* controller, uint32_t argc, char** argv, int noprompt);
int DisplayControllerInfo(Controller* controller, PalFile* file);
// bios2: BIOS page 2 as DISPLAY read it once, or null (no Boot lines).
int DisplayVolumeInfo(Controller* controller, const uint8_t* bios2, PalFile* file);
int DisplayPhysicalDevices(Controller* controller, PalFile* file);
int DisplayEnclosureInfo(Controller* controller, const uint8_t* bios2, PalFile* file);
// The OEM's FRU/CRU line of one entry; identity is the entry's identity part.
int DisplayFruInfo(Controller* controller, uint32_t key, const DeviceIdentity* identity, PalFile* file);
