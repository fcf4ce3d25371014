/*
 * Formats printf-style text into a fixed buffer and converts text for files. FormatText reads the
 * format once and copies plain characters through a Sink. It parses each percent sign into a Spec
 * (flags, width, precision, length), fetches the argument with TakeSigned or TakeUnsigned, and
 * lays it out with PutNumber or PutText. Every character goes through Sink::Put, which always
 * keeps one byte free so FormatText can end the output with a NUL. FileText stands apart: it
 * expands line ends and tabs, and reports how much input it used so a caller can feed long text in
 * pieces.
 */
#include "platform/uefi/text_format.h"

#include <stdint.h>

namespace uefi {

namespace {

// Collects characters into the caller's buffer, counting what was cut.
struct Sink {
    char* out;
    size_t capacity;
    // When capacity is above 0, stored never goes past capacity - 1; when capacity is 0 it stays
    // 0. It counts only the characters kept, not those dropped.
    size_t stored;

    void Put(char c) {
        // The + 1 keeps the last byte for the NUL, so with capacity 4 at most three characters go
        // in.
        if (stored + 1 < capacity) out[stored++] = c;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
};

// The parsed form of one conversion. A precision of -1 means none was given, which differs from an
// explicit .0.
struct Spec {
    bool left = false;
    bool plus = false;
    bool blank = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // none
    int length = 0;      // -2 hh, -1 h, 0 int, 1 long, 2 long long, 3 size/intmax/ptrdiff
};

int ReadNumber(const char*& p) {
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits after the cap are still read but ignored, so n cannot overflow an int. For
        // example, 1234567 gives 123456.
        if (n < 100000) n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

uint64_t TakeUnsigned(const Spec& s, va_list& args) {
    switch (s.length) {
        // Variadic calls promote hh and h arguments to int, so they are read as unsigned int and
        // then narrowed. The default case reads a size_t for each of z, j and t.
        case -2: return static_cast<unsigned char>(va_arg(args, unsigned int));
        case -1: return static_cast<unsigned short>(va_arg(args, unsigned int));
        case 0: return va_arg(args, unsigned int);
        case 1: return va_arg(args, unsigned long);
        case 2: return va_arg(args, unsigned long long);
        default: return va_arg(args, size_t);
    }
}

int64_t TakeSigned(const Spec& s, va_list& args) {
    switch (s.length) {
        case -2: return static_cast<signed char>(va_arg(args, int));
        case -1: return static_cast<short>(va_arg(args, int));
        case 0: return va_arg(args, int);
        case 1: return va_arg(args, long);
        case 2: return va_arg(args, long long);
        // For z, j and t the value is read as a size_t and reinterpreted as int64_t.
        default: return static_cast<int64_t>(va_arg(args, size_t));
    }
}

// One number with its sign or prefix, precision and padding, as printf
// lays it out.
void PutNumber(Sink& sink, const Spec& s, uint64_t magnitude, bool negative, unsigned base, bool upper,
               char conversion) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[24];
    int n = 0;
    // Digits come out least significant first and are written in reverse below. The 24 bytes hold
    // the 22 octal digits of the largest 64-bit value. Zero yields no digits, so the default
    // precision of 1 is what prints 0, and precision 0 with value 0 prints nothing.
    while (magnitude != 0) {
        text[n++] = digits[magnitude % base];
        magnitude /= base;
    }
    int precision = s.precision < 0 ? 1 : s.precision;
    // An octal alternate form shows a leading zero.
    if (conversion == 'o' && s.alternate && precision <= n) precision = n + 1;
    const int zeros = precision > n ? precision - n : 0;

    char prefix[2];
    int prefixLength = 0;
    if (negative) prefix[prefixLength++] = '-';
    else if (s.plus && (conversion == 'd' || conversion == 'i')) prefix[prefixLength++] = '+';
    else if (s.blank && (conversion == 'd' || conversion == 'i')) prefix[prefixLength++] = ' ';
    // Zero gets no 0x, so %#x of 0 prints 0. A sign occurs only for d and i and 0x only for x and
    // X, so two prefix bytes suffice.
    if (s.alternate && (conversion == 'x' || conversion == 'X') && n != 0) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = conversion;
    }

    const int body = prefixLength + zeros + n;
    const int pad = s.width > body ? s.width - body : 0;
    // A precision turns the zero flag off, as it does for the C runtime.
    const bool zeroPad = s.zero && !s.left && s.precision < 0;
    // The output order is left padding, prefix, zero padding, precision zeros, digits, right
    // padding. For %#08x of 255: digits ff, prefix 0x, body 4 and pad 4 give 0x0000ff. %#-8x gives
    // 0xff followed by four blanks.
    if (!s.left && !zeroPad) sink.Repeat(' ', pad);
    for (int i = 0; i < prefixLength; ++i) sink.Put(prefix[i]);
    if (zeroPad) sink.Repeat('0', pad);
    sink.Repeat('0', zeros);
    while (n > 0) sink.Put(text[--n]);
    if (s.left) sink.Repeat(' ', pad);
}

void PutText(Sink& sink, const Spec& s, const char* text) {
    if (text == nullptr) text = "(null)";
    int n = 0;
    // The precision is checked first: a piece of a longer text has no NUL
    // where the precision ends it.
    while ((s.precision < 0 || n < s.precision) && text[n] != '\0') ++n;
    // The width counts only the characters taken, so %5.2s of abc prints three blanks and then ab.
    const int pad = s.width > n ? s.width - n : 0;
    if (!s.left) sink.Repeat(' ', pad);
    for (int i = 0; i < n; ++i) sink.Put(text[i]);
    if (s.left) sink.Repeat(' ', pad);
}

}  // namespace

size_t FormatText(char* out, size_t capacity, const char* format, va_list args) {
    Sink sink{out, capacity, 0};
    // va_list may be an array type: work on a copy that can be passed on.
    va_list ap;
    va_copy(ap, args);
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            sink.Put(*p++);
            continue;
        }
        // start keeps the percent sign so that an unfinished or unknown specification can be
        // copied out as written.
        const char* start = p++;
        Spec s;
        for (;; ++p) {
            if (*p == '-') s.left = true;
            else if (*p == '+') s.plus = true;
            else if (*p == ' ') s.blank = true;
            else if (*p == '#') s.alternate = true;
            else if (*p == '0') s.zero = true;
            else break;
        }
        if (*p == '*') {
            s.width = va_arg(ap, int);
            // A negative * width means left alignment with its absolute value.
            if (s.width < 0) {
                s.left = true;
                s.width = -s.width;
            }
            ++p;
        } else {
            s.width = ReadNumber(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                // A negative * precision stays below zero and so counts as no precision.
                s.precision = va_arg(ap, int);
                ++p;
            } else {
                s.precision = ReadNumber(p);
            }
        }
        if (*p == 'h') {
            // Only the next character is checked for doubling: hh and ll advance two characters, h
            // and l one.
            s.length = (p[1] == 'h') ? -2 : -1;
            p += (p[1] == 'h') ? 2 : 1;
        } else if (*p == 'l') {
            s.length = (p[1] == 'l') ? 2 : 1;
            p += (p[1] == 'l') ? 2 : 1;
        } else if (*p == 'z' || *p == 'j' || *p == 't') {
            s.length = 3;
            ++p;
        }
        const char c = *p;
        if (c == '\0') {
            // A lone percent sign at the end is text.
            while (start != p) sink.Put(*start++);
            break;
        }
        ++p;
        switch (c) {
            case 'd':
            case 'i': {
                const int64_t v = TakeSigned(s, ap);
                // Negating in unsigned arithmetic also gives the magnitude of the most negative
                // int64_t, which has no positive int64_t.
                const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                PutNumber(sink, s, magnitude, v < 0, 10, false, c);
                break;
            }
            case 'u': PutNumber(sink, s, TakeUnsigned(s, ap), false, 10, false, c); break;
            case 'x': PutNumber(sink, s, TakeUnsigned(s, ap), false, 16, false, c); break;
            case 'X': PutNumber(sink, s, TakeUnsigned(s, ap), false, 16, true, c); break;
            case 'o': PutNumber(sink, s, TakeUnsigned(s, ap), false, 8, false, c); break;
            case 'p': {
                // %p prints as %#x of the address, so a null pointer prints 0 with no prefix.
                Spec pointer = s;
                pointer.alternate = true;
                PutNumber(sink, pointer, reinterpret_cast<uintptr_t>(va_arg(ap, void*)), false, 16, false, 'x');
                break;
            }
            case 'c': {
                const char one[2] = {static_cast<char>(va_arg(ap, int)), '\0'};
                Spec single = s;
                single.precision = 1;
                if (one[0] == '\0') {
                    // A NUL character still takes its place.
                    const int pad = s.width > 1 ? s.width - 1 : 0;
                    if (!s.left) sink.Repeat(' ', pad);
                    // The NUL is stored and counted in the returned length, so the result can hold
                    // an embedded NUL.
                    sink.Put('\0');
                    if (s.left) sink.Repeat(' ', pad);
                } else {
                    PutText(sink, single, one);
                }
                break;
            }
            case 's': PutText(sink, s, va_arg(ap, const char*)); break;
            case '%': sink.Put('%'); break;
            default:
                // Not a conversion of ours (floating point among them):
                // the text stands as written and takes no argument.
                while (start != p) sink.Put(*start++);
                break;
        }
    }
    va_end(ap);
    // stored is at most capacity - 1 here, so the terminator fits. With capacity 0, out is never
    // written.
    if (capacity > 0) out[sink.stored] = '\0';
    // This is the count actually stored, not the length the full output would have had.
    return sink.stored;
}

// Each character is taken whole: a line end needs two bytes, a tab five, and the loop stops at the
// first one that does not fit. With capacity 6 and input a, b, tab, c, it stores ab, sets *taken
// to 2 and returns 2. A leading tab with capacity under 5 gives *taken 0.
size_t FileText(const char* in, size_t in_length, size_t* taken, char* out, size_t capacity) {
    size_t stored = 0;
    size_t i = 0;
    for (; i < in_length; ++i) {
        const char c = in[i];
        const size_t need = c == '\n' ? 2 : c == '\t' ? 5 : 1;
        if (stored + need > capacity) break;
        if (c == '\n') {
            out[stored++] = '\r';
            out[stored++] = '\n';
        } else if (c == '\t') {
            for (int b = 0; b < 5; ++b) out[stored++] = ' ';
        } else {
            out[stored++] = c;
        }
    }
    *taken = i;
    return stored;
}

}  // namespace uefi
