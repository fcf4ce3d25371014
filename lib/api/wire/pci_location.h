// Where an adapter sits on the PCI bus, as the driver reports it and the
// direct builds record it: one word, bits 0-4 the device, 5-7 the function,
// 8 and up the bus. The segment travels apart, where there is one.
#pragma once

#include <stdint.h>

namespace pciloc {

struct Parts {
    uint32_t bus;
    uint32_t device;
    uint32_t function;
};

constexpr uint32_t kDeviceMask = 0x1F;
constexpr uint32_t kFunctionShift = 5;
constexpr uint32_t kFunctionMask = 0x7;
constexpr uint32_t kBusShift = 8;

constexpr uint32_t Encode(uint32_t bus, uint32_t device, uint32_t function) {
    return bus << kBusShift | (function & kFunctionMask) << kFunctionShift | (device & kDeviceMask);
}

constexpr Parts Decode(uint32_t location) {
    return Parts{location >> kBusShift, location & kDeviceMask, (location >> kFunctionShift) & kFunctionMask};
}

}  // namespace pciloc
