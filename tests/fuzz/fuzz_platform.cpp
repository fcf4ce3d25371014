// The platform layer of the in-process fuzz targets: output is formatted
// (so every argument is read as the format says) and dropped, console input
// comes from the fuzz input, output files go nowhere, waits take no time and
// the clock and environment are fixed, so one input always runs the same way.
#include "tests/fuzz/fuzz_platform.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/pal.h"

namespace fuzzplatform {

namespace {
// The console cursor and its remaining count advance together. Both readers stop at a count of
// zero, so the pointer is never read past the text.
const char* g_console = "";
size_t g_consoleLeft = 0;
}  // namespace

void SetConsoleInput(const char* text, size_t length) {
    g_console = text;
    g_consoleLeft = length;
}

}  // namespace fuzzplatform

using fuzzplatform::g_console;
using fuzzplatform::g_consoleLeft;

// Only the handle's address matters: every successful open returns &g_sink, and whatever is
// written to it is dropped.
struct PalFile {
    int unused;
};

namespace {

PalFile g_sink;

// Formats into scratch space so every argument is consumed as the format says. The result is the
// length the whole text would take, which can exceed 511.
int Drop(const char* format, va_list args) {
    char scratch[512];
    return vsnprintf(scratch, sizeof scratch, format, args);
}

}  // namespace

int PalPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = Drop(format, args);
    va_end(args);
    return n;
}

int PalDebugPrintf(uint32_t level, const char* format, ...) {
    if (level > DebugLevel) return 0;
    va_list args;
    va_start(args, format);
    const int n = Drop(format, args);
    va_end(args);
    return n;
}

// Returns the characters actually stored. With capacity 8 and "hello world" (11 characters),
// vsnprintf gives 11, the buffer holds "hello w" and 7 is returned. An encoding error leaves an
// empty string and returns 0.
int PalVSprintf(char* buffer, size_t capacity, const char* format, va_list args) {
    if (buffer == nullptr || capacity == 0) return 0;
    const int n = vsnprintf(buffer, capacity, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return (static_cast<size_t>(n) < capacity) ? n : static_cast<int>(capacity - 1);
}

int PalSprintf(char* buffer, size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = PalVSprintf(buffer, capacity, format, args);
    va_end(args);
    return n;
}

int PalFilePrintf(PalFile* file, const char* format, ...) {
    if (file == nullptr) return 0;
    va_list args;
    va_start(args, format);
    const int n = Drop(format, args);
    va_end(args);
    return n;
}

// Any non-empty name opens; a null or empty name fails.
PalFile* PalFileOpen(const char* name, const char*) { return name != nullptr && name[0] != '\0' ? &g_sink : nullptr; }

int PalFileClose(PalFile*) { return 1; }

// Copies at most capacity - 1 characters up to the line end, then consumes the '\n'. Input
// "yes\nno" gives "yes" and leaves "no". A line that is too long leaves its rest for the next
// call. At EOF the result is an empty string, never null.
char* PalReadLine(char* buffer, uint32_t capacity) {
    if (capacity == 0) return buffer;
    uint32_t n = 0;
    while (g_consoleLeft > 0 && *g_console != '\n' && n + 1 < capacity) {
        buffer[n++] = *g_console++;
        --g_consoleLeft;
    }
    if (g_consoleLeft > 0 && *g_console == '\n') {
        ++g_console;
        --g_consoleLeft;
    }
    buffer[n] = '\0';
    return buffer;
}

int PalGetChar(void) {
    if (g_consoleLeft == 0) return EOF;
    --g_consoleLeft;
    // Returned as unsigned so a 0xFF byte is not mistaken for EOF.
    return static_cast<unsigned char>(*g_console++);
}

const char* PalGetEnv(const char*) { return nullptr; }

// A zero-size request still gets a distinct block. The zero fill keeps reads of unwritten memory
// the same on every run.
void* PalMalloc(size_t size) { return calloc(1, size == 0 ? 1 : size); }
void PalFree(void* block) { free(block); }
void* PalMemSet(void* dest, int value, size_t count) { return memset(dest, value, count); }
// memcpy and memcmp require valid pointers even for a zero count, so empty calls skip them.
void* PalMemCpy(void* dest, const void* src, size_t count) { return count == 0 ? dest : memcpy(dest, src, count); }
int PalMemCmp(const void* a, const void* b, size_t count) { return count == 0 ? 0 : memcmp(a, b, count); }
void PalSleep(uint32_t) {}
void PalFlushOutput(void) {}

int PalLocalTime(PalDateTime* now) {
    *now = PalDateTime{2026, 3, 14, 9, 26, 53};
    return 1;
}

void PalQSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
    // Zero or one element needs no sorting, and a null base with no elements never reaches qsort.
    if (count > 1) qsort(base, count, size, compare);
}
