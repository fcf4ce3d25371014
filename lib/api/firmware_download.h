// Firmware download, one piece of an image at a time.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"

// One piece of an image; lastSegment nonzero on the final piece.
QvsLib2Status QvsLib2DownloadFirmware(const uint32_t* adapterKey, uint8_t imageType, uint32_t offset,
                                      const void* data, uint32_t length, uint32_t lastSegment,
                                      QvsLib2LastStatus* status);
