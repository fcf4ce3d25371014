// The output sink every build's PalPrintf honours (see pal.h).
#include "platform/pal.h"

namespace {

PalOutputSink g_sink = nullptr;

constexpr size_t kFirstTry = 512;
// A message longer than this is cut: nothing the program prints comes near.
constexpr size_t kLongest = 64 * 1024;

}  // namespace

void PalSetOutputSink(PalOutputSink sink) { g_sink = sink; }

bool PalOutputCaptured() { return g_sink != nullptr; }

int PalCaptureV(const char* format, va_list args) {
    if (g_sink == nullptr) return 0;
    char small[kFirstTry];
    va_list attempt;
    va_copy(attempt, args);
    int n = PalVSprintf(small, sizeof small, format, attempt);
    va_end(attempt);
    // PalVSprintf reports what it stored, so a full buffer may mean a cut
    // text: format again into larger blocks until it fits.
    if (static_cast<size_t>(n) + 1 < sizeof small) {
        g_sink(small);
        return n;
    }
    for (size_t size = kFirstTry * 8; size <= kLongest; size *= 8) {
        auto* block = static_cast<char*>(PalMalloc(size));
        if (block == nullptr) break;
        va_copy(attempt, args);
        n = PalVSprintf(block, size, format, attempt);
        va_end(attempt);
        if (static_cast<size_t>(n) + 1 < size || size * 8 > kLongest) {
            g_sink(block);
            PalFree(block);
            return n;
        }
        PalFree(block);
    }
    g_sink(small);
    return static_cast<int>(PalStrLen(small));
}
