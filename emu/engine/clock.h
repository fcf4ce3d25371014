// The adapter's clock: milliseconds since its last reset. Event time stamps
// and the progress of background operations are read from it.
#pragma once

#include <cstdint>

#include "emu/model/model.h"

namespace emu {

// Reads the clock for the request about to be answered and keeps the
// reading in `clockMs`, so that every page of one request sees one time.
// The wall clock starts at the adapter's reset time; a fixed clock (tests,
// scripted runs) reads the same value for the whole process.
uint64_t ReadClock(Adapter& a);

// Gives the adapter a reset time, if it has none yet, such that the clock
// reads what it read before; called before the first change that depends on
// time. Returns true when the reset time was set.
bool AnchorClock(Adapter& a);

}  // namespace emu
