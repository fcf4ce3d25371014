// Console, formatting and output-file services over the C runtime's
// streams, which the Linux program's runtime and the DOS program's offer alike.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/pal.h"

struct PalFile {
    FILE* stream;
};

int PalPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = PalOutputCaptured() ? PalCaptureV(format, args) : vprintf(format, args);
    va_end(args);
    return n;
}

int PalDebugPrintf(uint32_t level, const char* format, ...) {
    if (level > DebugLevel) return 0;
    va_list args;
    va_start(args, format);
    const int n = PalOutputCaptured() ? PalCaptureV(format, args) : vprintf(format, args);
    va_end(args);
    return n;
}

void PalFlushOutput(void) { fflush(stdout); }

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
    if (file == nullptr || file->stream == nullptr) return 0;
    va_list args;
    va_start(args, format);
    const int n = vfprintf(file->stream, format, args);
    va_end(args);
    return n;
}

PalFile* PalFileOpen(const char* name, const char* mode) {
    FILE* stream = fopen(name, mode);
    if (stream == nullptr) return nullptr;
    auto* file = static_cast<PalFile*>(PalMalloc(sizeof(PalFile)));
    if (file == nullptr) {
        fclose(stream);
        return nullptr;
    }
    file->stream = stream;
    return file;
}

int PalFileClose(PalFile* file) {
    if (file == nullptr) return 1;
    // The stream keeps a failed write's mark; what it still buffers meets
    // the disk only at the flush, and some file systems report at close.
    bool written = true;
    if (file->stream != nullptr) {
        written = ferror(file->stream) == 0;
        written = fflush(file->stream) == 0 && written;
        written = fclose(file->stream) == 0 && written;
    }
    PalFree(file);
    return written ? 1 : 0;
}

char* PalReadLine(char* buffer, uint32_t capacity) {
    if (capacity == 0) return buffer;
    // Whatever is still in stdout belongs before the user's answer.
    PalFlushOutput();
    if (fgets(buffer, static_cast<int>(capacity), stdin) == nullptr) {
        buffer[0] = '\0';
        return buffer;
    }
    buffer[strcspn(buffer, "\r\n")] = '\0';
    return buffer;
}

const char* PalGetEnv(const char* name) { return getenv(name); }
