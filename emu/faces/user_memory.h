// Copies between the driver and a caller's memory the way a kernel does:
// a bad address is an EFAULT, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>

#include "emu/wire.h"

namespace emu {

// Reads `length` bytes at `address`; false when any of it is not readable.
bool CopyFromUser(uint64_t address, size_t length, Bytes& out);
// Writes `data` to `address`; false when any of it is not writable.
bool CopyToUser(uint64_t address, const Bytes& data);
// True when `length` bytes at `address` can be written (checked without
// changing them), so that a request is refused before it has any effect.
bool UserWritable(uint64_t address, size_t length);

}  // namespace emu
