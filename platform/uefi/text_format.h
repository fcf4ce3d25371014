// The UEFI program's own printf: the firmware's print library has other
// conventions (its %s is a 16-bit string, its %x knows no alternate form),
// so console, report buffers and files all format here, and print the same
// text as the C runtime of the other programs for every format the program
// uses.
#pragma once

#include <stdarg.h>
#include <stddef.h>

namespace uefi {

// Formats into out (capacity bytes, NUL-terminated when capacity > 0);
// output that does not fit is cut. Returns the number of characters stored.
// Conversions: d i u x X o c s p %, with the flags - + blank # 0, a width
// and a precision (either may be *), and the length letters hh h l ll z j t.
// Any other conversion letter is copied as it stands.
size_t FormatText(char* out, size_t capacity, const char* format, va_list args);

// A file's text: every line end becomes carriage return and line feed, and
// a tab five blanks. Returns the characters stored in out (capacity bytes,
// not terminated); in_length characters of in are read at most, and the
// count of those taken is left in *taken, so a long text goes in pieces.
size_t FileText(const char* in, size_t in_length, size_t* taken, char* out, size_t capacity);

}  // namespace uefi
