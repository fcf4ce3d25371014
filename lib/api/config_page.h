// Configuration page access: a header request, then the read or write proper.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

// Read modes: 0 size only, 1 current, 2 default, 3 NVRAM. Write modes: 1
// current, 2 restore default, 3 NVRAM (0 is invalid).
constexpr uint32_t kPageModeSizeOnly = 0;
constexpr uint32_t kPageModeCurrent = 1;
constexpr uint32_t kPageModeDefault = 2;
constexpr uint32_t kPageModeNvram = 3;

QvsLib2Status QvsLib2ReadConfigPage(const uint32_t* adapterKey, uint32_t pageAddress, uint8_t pageType,
                                    uint8_t pageNumber, uint8_t extPageType, uint32_t mode, void* buffer,
                                    uint32_t* size);
QvsLib2Status QvsLib2WriteConfigPage(const uint32_t* adapterKey, uint32_t pageAddress, uint8_t pageType,
                                     uint8_t pageNumber, uint8_t extPageType, uint32_t mode, void* buffer,
                                     uint32_t* size);
