#include "emu/engine/event_log.h"

#include <algorithm>

#include "emu/engine/clock.h"

namespace emu {

void LogEvent(Adapter& a, EventLocale locale, EventCode code, const EventFacts& facts) {
    AnchorClock(a);
    // Numbering goes on across a cleared log, so a host that uploads the
    // log now and then can tell whether it missed entries.
    // A topology's log carries its own numbers; the count starts after them.
    uint16_t newest = a.logSequence;
    if (newest == 0)
        for (const auto& e : a.log) newest = std::max(newest, e.sequence);
    LogEntry e;
    e.timestamp = static_cast<uint32_t>(ReadClock(a) / 1000);
    e.sequence = static_cast<uint16_t>(newest + 1);
    e.locale = static_cast<uint16_t>(locale);
    e.code = static_cast<uint16_t>(code);
    e.data.assign(16, 0);
    Put16(e.data, 0, facts.volume);
    Put8(e.data, 2, facts.physDisk);
    Put16(e.data, 4, facts.device);
    Put8(e.data, 6, facts.value);
    Put8(e.data, 7, facts.previous);
    Put8(e.data, 8, facts.reason);
    a.logSequence = e.sequence;
    a.log.push_back(std::move(e));
    if (a.log.size() > kLogCapacity) a.log.erase(a.log.begin(), a.log.end() - kLogCapacity);
}

}  // namespace emu
