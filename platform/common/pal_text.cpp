// Text and character helpers shared by every build: pure functions over
// 8-bit ASCII text, with no dependency on a runtime library.
#include "platform/pal.h"

// Provides ASCII character tests and bounded string copies that need no runtime library; only A–Z
// and a–z count as letters or fold case.
int PalIsAlpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int PalIsDigit(int c) { return c >= '0' && c <= '9'; }

int PalIsAlnum(int c) { return PalIsAlpha(c) || PalIsDigit(c); }

int PalToLower(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

size_t PalStrLen(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// True only when both strings end together, so a prefix does not count as equal.
int PalStrEqual(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

int PalStrIEqual(const char* a, const char* b) {
    while (*a != '\0' && PalToLower(static_cast<unsigned char>(*a)) == PalToLower(static_cast<unsigned char>(*b))) {
        ++a;
        ++b;
    }
    return PalToLower(static_cast<unsigned char>(*a)) == PalToLower(static_cast<unsigned char>(*b));
}

// Copies at most capacity-1 characters and always terminates when capacity is nonzero; longer text
// is cut without notice.
char* PalStrCpy(char* dest, size_t capacity, const char* src) {
    if (capacity == 0) return dest;
    size_t i = 0;
    for (; i + 1 < capacity && src[i] != '\0'; ++i) dest[i] = src[i];
    dest[i] = '\0';
    return dest;
}

// When dest has no terminator within capacity, nothing is appended.
char* PalStrCat(char* dest, size_t capacity, const char* src) {
    size_t used = 0;
    while (used < capacity && dest[used] != '\0') ++used;
    if (used < capacity) PalStrCpy(dest + used, capacity - used, src);
    return dest;
}

// Pads with zeros up to count and leaves dest unterminated when src has count or more characters.
char* PalStrNCpy(char* dest, const char* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i] != '\0'; ++i) dest[i] = src[i];
    for (; i < count; ++i) dest[i] = '\0';
    return dest;
}
