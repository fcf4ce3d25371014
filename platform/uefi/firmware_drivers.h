// The controller's own UEFI driver is set aside while the program drives
// the controller itself, and handed the controller back at exit.
#pragma once

#include <stdint.h>

#include "platform/uefi/uefi.h"

namespace uefi {

constexpr uint32_t kMaxDetachedDrivers = 256;

struct DetachedDriver {
    EFI_HANDLE driver;
    EFI_HANDLE controller;
};

// Exactly the drivers that were disconnected, in order.
struct DetachedDriverTable {
    uint32_t count;
    DetachedDriver entries[kMaxDetachedDrivers];
};

const DetachedDriverTable& DetachedDrivers();

// Once the library is up. Tells the user about each driver it disconnects;
// a failure is reported and the program goes on.
void DetachControllerDrivers();
// At exit, after the library gave every controller's buffers back.
void ReattachControllerDrivers();

}  // namespace uefi
