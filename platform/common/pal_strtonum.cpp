// Number conversion with the rules of a 32-bit strtoul in base 0, shared by
// the Linux and DOS builds: leading white space, an optional sign, then 0x/0X
// hexadecimal, 0-octal or decimal digits. Magnitudes beyond 32 bits saturate
// at 0xFFFFFFFF; a minus sign negates modulo 2^32. Written out rather than
// borrowed from the runtime because a 64-bit runtime's unsigned long would
// neither saturate nor wrap at 32 bits.
#include "platform/pal.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

}  // namespace

int PalStrToNum(const char* text, uint32_t* value) {
    const char* p = text;
    while (IsSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    uint32_t base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }

    const char* digits = p;
    uint64_t magnitude = 0;
    bool overflow = false;
    while (DigitValue(*p) < static_cast<int>(base)) {
        magnitude = magnitude * base + static_cast<uint32_t>(DigitValue(*p));
        if (magnitude > 0xFFFFFFFFull) {
            overflow = true;
            magnitude = 0xFFFFFFFFull;
        }
        ++p;
    }
    // No digits at all: nothing was converted, so nothing was consumed.
    const bool converted = (p != digits);
    uint32_t result = 0;
    if (converted) {
        result = static_cast<uint32_t>(magnitude);
        if (negative && !overflow) result = 0u - result;
    }
    *value = result;
    return (converted && *p == '\0') ? 1 : 0;
}
