/*
 * Sets the library-wide write protection; fails when no library context exists.
 */
#include "lib/api/write_guard.h"

#include "lib/context.h"

QvsLib2Status QvsLib2SetWriteProtect(uint32_t on) {
    if (g_library == nullptr) return kQvsFailed;
    g_library->writeProtect = on != 0;
    return kQvsOk;
}
