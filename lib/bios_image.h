// The boot-BIOS image, read back from the controller with firmware upload,
// and the version its option-ROM header carries.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "lib/objects.h"

constexpr uint32_t kBiosPieceSize = 65536;

// Reads the whole image into a new buffer (released with PalFree).
QvsLib2Status ReadBootBiosImage(const AdapterObject& adapter, uint8_t** image, uint32_t* size);
// The version word of an option-ROM image, or 0 when the content is not one.
uint32_t BiosVersionFromImage(const uint8_t* image, uint32_t size);
