// Buffers the controller reaches by bus mastering: heap areas locked by the
// DPMI host and translated page by page through the page tables, from which
// one physically contiguous run holds the buffer.
#pragma once

#include <stdint.h>

namespace dosdma {

// Area size of a try (1, 2, 3) for a request: a small request gets room to
// align in.
uint32_t AreaBytes(uint32_t request, uint32_t attempt);

// A physically contiguous piece of an area.
struct Run {
    uint32_t physical;
    uint32_t length;
    uint32_t areaOffset;  // where the run starts in the area
};

// The first run that holds request bytes from a 16-byte aligned physical
// start; false when none does.
bool FindRun(const Run* runs, uint32_t count, uint32_t request, uint32_t* physical, uint32_t* areaOffset);

}  // namespace dosdma
