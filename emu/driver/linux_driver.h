// The Linux driver face: serves the control-node ioctls from the model.
#pragma once

#include <string>

#include "emu/model/model.h"

namespace emu {

struct DriverOutcome {
    int result = 0;        // 0, or a negative errno
    bool changed = false;  // saved state changed
    // The firmware never answered: the driver waits out the command's
    // timeout (seconds) before failing with ETIMEDOUT.
    uint32_t waitSeconds = 0;
};

// One ioctl on a descriptor of control node `node`. `record` is the
// caller's argument pointer, validated like a kernel does.
DriverOutcome DriverIoctl(Model& model, const std::string& node, unsigned long request, void* record);

// Host (bus, target) the driver gives a device or volume handle.
bool HostAddressOfHandle(const Adapter& a, uint16_t handle, uint32_t& bus, uint32_t& target);
bool HandleOfHostAddress(const Adapter& a, uint32_t bus, uint32_t target, uint16_t& handle);

// True when the model has an adapter behind this node.
bool NodeServed(const Model& model, const std::string& node);

}  // namespace emu
