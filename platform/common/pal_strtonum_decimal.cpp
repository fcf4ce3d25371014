// Number conversion of the UEFI program: decimal digits only, no sign, no
// blanks and no 0x or octal forms; the empty text is 0. Values beyond 32
// bits saturate at 0xFFFFFFFF, so an index that large is out of range
// rather than wrapped into range.
#include "platform/pal.h"

int PalStrToNum(const char* text, uint32_t* value) {
    uint64_t v = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<uint32_t>(*p - '0');
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
    *value = static_cast<uint32_t>(v);
    return *p == '\0' ? 1 : 0;
}
