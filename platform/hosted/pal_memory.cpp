// Memory, local time and sorting services over the C runtime, which the
// Linux program's runtime and the DOS program's offer alike.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "platform/pal.h"

// calloc zero-fills the block; a size of 0 is raised to 1 so the call still asks for a real block.
void* PalMalloc(size_t size) { return calloc(1, size == 0 ? 1 : size); }

void PalFree(void* block) { free(block); }

void* PalMemSet(void* dest, int value, size_t count) { return memset(dest, value, count); }

// A zero count returns at once, so memcpy and memcmp never receive pointers that may be null with
// nothing to copy.
void* PalMemCpy(void* dest, const void* src, size_t count) { return count == 0 ? dest : memcpy(dest, src, count); }

int PalMemCmp(const void* a, const void* b, size_t count) { return count == 0 ? 0 : memcmp(a, b, count); }

int PalLocalTime(PalDateTime* now) {
    *now = PalDateTime{};
    const time_t seconds = time(nullptr);
    struct tm local {};
    if (seconds == static_cast<time_t>(-1) || localtime_r(&seconds, &local) == nullptr) return 0;
    // tm_year counts from 1900 and tm_mon from 0, hence the shifts.
    now->year = static_cast<uint32_t>(local.tm_year + 1900);
    now->month = static_cast<uint32_t>(local.tm_mon + 1);
    now->day = static_cast<uint32_t>(local.tm_mday);
    now->hour = static_cast<uint32_t>(local.tm_hour);
    now->minute = static_cast<uint32_t>(local.tm_min);
    now->second = static_cast<uint32_t>(local.tm_sec);
    return 1;
}

void PalQSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
    if (count > 1) qsort(base, count, size, compare);
}
