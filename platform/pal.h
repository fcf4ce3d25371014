// The platform layer: the only way the command layer and the library reach
// the console, files, memory, time and the environment. Each build links one
// implementation (platform/linux, platform/uefi, platform/dos); the text and
// number helpers shared by all builds live in platform/common.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define PAL_PRINTF_LIKE(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define PAL_PRINTF_LIKE(fmt_index, first_arg)
#endif

// Diagnostic threshold: 0 or 1, set once at start-up from the environment.
extern uint32_t DebugLevel;

struct PalFile;

// ---- Output -------------------------------------------------------------
// Formats and writes to standard output; every user-visible text goes here.
int PalPrintf(const char* format, ...) PAL_PRINTF_LIKE(1, 2);
// Writes like PalPrintf only when level <= DebugLevel.
int PalDebugPrintf(uint32_t level, const char* format, ...) PAL_PRINTF_LIKE(2, 3);
// Formats into buffer (capacity bytes, always NUL-terminated when capacity > 0).
// Output that does not fit is cut off. A null buffer does nothing.
// Returns the number of characters stored.
int PalSprintf(char* buffer, size_t capacity, const char* format, ...) PAL_PRINTF_LIKE(3, 4);
int PalVSprintf(char* buffer, size_t capacity, const char* format, va_list args) PAL_PRINTF_LIKE(3, 0);
// Hands whatever standard output still holds to the console at once. Called
// before anything that may wait (a request until its timeout, a sleep, a key),
// so a piped log is complete up to the wait and survives an interrupted run.
void PalFlushOutput(void);
// Writes to an open output file; a null handle writes nothing.
int PalFilePrintf(PalFile* file, const char* format, ...) PAL_PRINTF_LIKE(2, 3);

// ---- Output capture --------------------------------------------------------
// While a sink is set, PalPrintf and PalDebugPrintf hand their formatted text
// to it in place of standard output: machine-readable mode keeps standard
// output for its one document and turns the texts into its messages. Every
// build's PalPrintf and PalDebugPrintf hand their arguments to PalCaptureV
// while PalOutputCaptured() (the sink itself lives in platform/common,
// shared by all builds).
using PalOutputSink = void (*)(const char* text);
void PalSetOutputSink(PalOutputSink sink);
bool PalOutputCaptured();
// Formats the whole text (however long) and hands it to the sink; returns
// its length.
int PalCaptureV(const char* format, va_list args) PAL_PRINTF_LIKE(1, 0);

// ---- Output file ----------------------------------------------------------
PalFile* PalFileOpen(const char* name, const char* mode);
// Closes the file; 1 when everything printed to it reached it (every write,
// the flush and the close succeeded), 0 when anything was lost, as on a full
// disk. A null handle gives 1.
int PalFileClose(PalFile* file);

// ---- Console input --------------------------------------------------------
// Reads one line (at most capacity - 1 characters) without its line end.
// What does not fit stays unread for the next call. At end of input the
// buffer holds the empty text. Never returns null.
char* PalReadLine(char* buffer, uint32_t capacity);
int PalGetChar(void);

// ---- Conversion, text and characters --------------------------------------
// Unsigned conversion in decimal, 0x-hexadecimal or 0-octal notation; 1 when
// the whole non-empty text was consumed. The value is stored either way.
int PalStrToNum(const char* text, uint32_t* value);
int PalStrEqual(const char* a, const char* b);
int PalStrIEqual(const char* a, const char* b);
// Copy and append never write more than capacity bytes into dest and always
// leave it NUL-terminated (when capacity > 0).
char* PalStrCpy(char* dest, size_t capacity, const char* src);
char* PalStrCat(char* dest, size_t capacity, const char* src);
// Copies at most count characters and NUL-pads the rest of the count, like
// the standard bounded copy (no terminator when src is count long or more).
char* PalStrNCpy(char* dest, const char* src, size_t count);
size_t PalStrLen(const char* text);
int PalIsAlpha(int c);
int PalIsDigit(int c);
int PalIsAlnum(int c);
int PalToLower(int c);
const char* PalGetEnv(const char* name);

// ---- Memory and time --------------------------------------------------------
// A zero-filled block, or null.
void* PalMalloc(size_t size);
void PalFree(void* block);
void* PalMemSet(void* dest, int value, size_t count);
void* PalMemCpy(void* dest, const void* src, size_t count);
int PalMemCmp(const void* a, const void* b, size_t count);
void PalSleep(uint32_t seconds);
// The host's local date and time, as a person at the machine reads a clock.
struct PalDateTime {
    uint32_t year;    // four digits, e.g. 2021
    uint32_t month;   // 1..12
    uint32_t day;     // 1..31
    uint32_t hour;    // 0..23
    uint32_t minute;  // 0..59
    uint32_t second;  // 0..60
};
// 1 with *now filled; 0 (and *now all zero) when the clock cannot be read.
int PalLocalTime(PalDateTime* now);
// Busy or blocking wait of a few microseconds to milliseconds.
void PalStallUs(uint32_t microseconds);
void PalQSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*));

// ---- The host operating system's view of disks ------------------------------
// Only the Linux program has an operating system beneath it that holds the
// disks; every other build answers "nothing" (false, -1, Unknown), so what
// is built on these finds no device and no use there.
//
// Reads a whole small file (a /proc or /sys text) into buffer, NUL-terminated
// and cut at capacity - 1 bytes; *length takes the bytes stored. False when
// the file cannot be opened or read.
bool PalReadSmallFile(const char* path, char* buffer, uint32_t capacity, uint32_t* length);
// Calls each with every entry name of a directory but . and .., in the
// order the system lists them, until each returns false. False when the
// directory cannot be opened.
bool PalListDirectory(const char* path, bool (*each)(const char* name, void* context), void* context);
// The target of a symbolic link, NUL-terminated: its length, or -1 when
// path is no link or the target does not fit (a cut target names another
// file).
int PalReadLink(const char* path, char* buffer, uint32_t capacity);
// Whether another program holds a device open: an exclusive open is refused
// as busy (Busy), succeeds and is closed again (Free), or fails otherwise,
// as for a missing node or a missing right (Unknown: no finding either way).
enum class PalExclusive { Free, Busy, Unknown };
PalExclusive PalTryExclusiveOpen(const char* path);
