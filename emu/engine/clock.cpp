#include "emu/engine/clock.h"

#include <algorithm>
#include <chrono>

namespace emu {

namespace {

uint64_t WallMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Before its reset time is fixed, the adapter has been up for the time the
// topology says, and never less than its newest log entry claims: a clock
// that reads earlier than the events it already recorded would be broken.
uint64_t UptimeAtStartMs(const Adapter& a) {
    uint64_t seconds = a.uptimeSeconds;
    for (const auto& e : a.log) seconds = std::max<uint64_t>(seconds, e.timestamp);
    return seconds * 1000;
}

}  // namespace

uint64_t ReadClock(Adapter& a) {
    if (a.fixedClockMs >= 0) {
        a.clockMs = static_cast<uint64_t>(a.fixedClockMs);
    } else if (a.resetTime == 0) {
        a.clockMs = UptimeAtStartMs(a);
    } else {
        uint64_t now = WallMs(), reset = a.resetTime * 1000;
        a.clockMs = now > reset ? now - reset : 0;
    }
    return a.clockMs;
}

bool AnchorClock(Adapter& a) {
    if (a.resetTime != 0 || a.fixedClockMs >= 0) return false;
    uint64_t now = WallMs() / 1000, up = UptimeAtStartMs(a) / 1000;
    a.resetTime = now > up ? now - up : 1;
    return true;
}

}  // namespace emu
