// Handlers of single RAID actions.
#pragma once

#include "emu/firmware.h"

namespace emu {

struct RaidActionEntry {
    uint8_t action;
    void (*handler)(Adapter&, const Request&, Reply&);
};

inline constexpr size_t kRaidActionDataAt = 20;

void RaidActionIndicator(Adapter&, const Request&, Reply&);
void RaidActionCompatibilityCheck(Adapter&, const Request&, Reply&);

}  // namespace emu
