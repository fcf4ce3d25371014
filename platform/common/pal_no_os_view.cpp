// The UEFI and DOS programs run without an operating system holding the
// disks: there is nothing to read of one, and every device is free of it.
#include "platform/pal.h"

bool PalReadSmallFile(const char*, char* buffer, uint32_t capacity, uint32_t* length) {
    *length = 0;
    if (capacity > 0) buffer[0] = '\0';
    return false;
}

bool PalListDirectory(const char*, bool (*)(const char*, void*), void*) { return false; }

int PalReadLink(const char*, char* buffer, uint32_t capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return -1;
}

PalExclusive PalTryExclusiveOpen(const char*) { return PalExclusive::Unknown; }
