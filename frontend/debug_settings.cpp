#include "frontend/entry.h"
#include "platform/pal.h"

uint32_t DebugLevel = 0;

// The threshold is deliberately binary: any non-zero level turns on the
// level-1 diagnostics only, so a large QUILLARC_DEBUG_LEVEL cannot flood the
// console with the library's inner tracing.
void InitDebugSettings() {
    const char* debug = PalGetEnv("QUILLARC_DEBUG");
    if (debug == nullptr || !PalStrIEqual(debug, "on")) return;
    const char* level = PalGetEnv("QUILLARC_DEBUG_LEVEL");
    uint32_t value = 0;
    if (level != nullptr && PalStrToNum(level, &value)) {
        DebugLevel = (value != 0) ? 1 : 0;
    } else {
        DebugLevel = 1;
    }
}
