// Ends every walk over firmware answers. A get-next walk trusts the firmware
// to move on and to stop; a reply read as zeros, or a firmware that answers
// an earlier object again, would otherwise walk in a circle for good. Each
// walk takes the objects it is handed through one guard, which refuses an
// object the walk has already met and any object past the most the firmware
// can hold: both are failed walks, never the end of the list.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

// What is walked, for the bound on its length.
enum class WalkOf : uint8_t {
    kDevices,     // SAS device page 0 by device handle
    kEnclosures,  // SAS enclosure page 0 by enclosure handle
    kVolumes,     // RAID volume page 0 by volume handle
    kPhysDisks,   // RAID physical disk page 0 by physical-disk number
};

// The most objects of the kind a firmware with these IOC Facts can hold: the
// limit the Facts state, or the numbering itself when they state none (a
// handle is 16 bits, 0xFFFF starting the walk; a physical-disk number is 8
// bits, 0xFF starting it; the most volumes is a byte of IOC page 6).
uint32_t WalkLimit(const uint8_t* iocFacts, uint32_t factsSize, WalkOf kind);

class WalkGuard {
public:
    explicit WalkGuard(uint32_t limit);
    ~WalkGuard();
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

    // kQvsOk when the walk may take the object named id (only its low 16
    // bits name it); kQvsFailed when the walk met it before or has already
    // taken as many as the firmware can hold; kQvsNoMemory when there is no
    // room to remember what was met.
    QvsLib2Status Take(uint32_t id);
    uint32_t Taken() const { return taken_; }

private:
    uint32_t* seen_;
    uint32_t limit_;
    uint32_t taken_ = 0;
};
