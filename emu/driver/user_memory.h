// Copies between the driver and a caller's memory the way a kernel does:
// a bad address is an EFAULT, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "emu/layouts/wire.h"

namespace emu {

// Reads `length` bytes at `address`; false when any of it is not readable.
bool CopyFromUser(uint64_t address, size_t length, Bytes& out);
// Writes `data` to `address`; false when any of it is not writable.
bool CopyToUser(uint64_t address, const Bytes& data);
// Several areas in one call (each system call costs about a microsecond):
// reads every area into its `data`, or writes every `data` to its area.
struct UserSpan {
    uint64_t address;
    size_t length;
    Bytes* data;
};
bool CopyFromUser(std::initializer_list<UserSpan> spans);
bool CopyToUser(std::initializer_list<UserSpan> spans);

}  // namespace emu
