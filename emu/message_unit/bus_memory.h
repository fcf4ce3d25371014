// What the controller's bus master sees: host memory by device address.
// The host platform under test decides which device addresses exist.
#pragma once

#include <cstddef>
#include <cstdint>

namespace emu {

class BusMemory {
public:
    virtual ~BusMemory() = default;
    // False when any byte of the range is not host memory the controller
    // may reach (the access is then not made at all).
    virtual bool Read(uint64_t deviceAddress, void* to, size_t length) = 0;
    virtual bool Write(uint64_t deviceAddress, const void* from, size_t length) = 0;
};

}  // namespace emu
