// The library's one context.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

// Creates the library's one context, replacing any earlier one.
QvsLib2Status QvsLib2Init();
