// The controller library's public operations, used by the command layer.
#pragma once

#include <stdint.h>

#include "lib/records.h"
#include "lib/status.h"

// Creates the library's one context, replacing any earlier one.
QvsLib2Status QvsLib2Init();
