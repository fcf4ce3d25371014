// The LIST command and the helpers DISPLAY shares with it.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

// 1 when every adapter was listed.
int CmndList();
// The short display name of a controller, in a 20-byte buffer that lives
// until the process ends.
const char* GetControllerTypeName(uint32_t deviceId);
// Explains a failed adapter count.
void PrintLibraryError(QvsLib2Status status);
