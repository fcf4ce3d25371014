// Page reads of the library's own, over the public page access.
#pragma once

#include <stdint.h>

#include "lib/api/config_page.h"

// Reads a page into a caller buffer of known capacity in one call (current
// values); size receives the page's full size.
QvsLib2Status ReadPage(const uint32_t* adapterKey, uint8_t pageType, uint8_t pageNumber, uint8_t extPageType,
                       uint32_t pageAddress, void* buffer, uint32_t capacity, uint32_t* size = nullptr,
                       uint32_t mode = kPageModeCurrent);

// Asks for the page's size, then reads the whole page into a new buffer
// (released with PalFree) of at least kMinimumPageBuffer bytes; *size is the
// page's own size.
constexpr uint32_t kMinimumPageBuffer = 64;
QvsLib2Status ReadPageAlloc(const uint32_t* adapterKey, uint8_t pageType, uint8_t pageNumber, uint8_t extPageType,
                            uint32_t pageAddress, uint8_t** page, uint32_t* size, uint32_t mode = kPageModeCurrent);
