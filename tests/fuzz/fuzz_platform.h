// The in-process fuzz targets' platform layer (fuzz_platform.cpp).
#pragma once

#include <stddef.h>

namespace fuzzplatform {

// What PalReadLine and PalGetChar read until the next call; the text must
// outlive the run. Lines end at '\n'; past the end the console is at EOF.
void SetConsoleInput(const char* text, size_t length);

}  // namespace fuzzplatform
