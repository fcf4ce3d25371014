#include "emu/driver/driver_events.h"

namespace emu {

namespace {

// A log entry as the firmware hands it to the driver: the layout of an entry
// of log page 0.
constexpr size_t kEntrySize = 48;
constexpr size_t kTimestampAt = 0;
constexpr size_t kSequenceAt = 8;
constexpr size_t kLocaleAt = 10;
constexpr size_t kCodeAt = 12;
constexpr size_t kDataAt = 16;
constexpr size_t kDataSize = 32;

bool TypeEnabled(const Adapter& a, uint32_t code) {
    const uint32_t bit = code % 128;
    return (a.driverEventTypes[bit / 32] >> (bit % 32)) & 1u;
}

Bytes EntryImage(const LogEntry& e) {
    Bytes b(kEntrySize, 0);
    Put32(b, kTimestampAt, e.timestamp);
    Put16(b, kSequenceAt, e.sequence);
    Put16(b, kLocaleAt, e.locale);
    Put16(b, kCodeAt, e.code);
    for (size_t k = 0; k < e.data.size() && k < kDataSize; ++k) Put8(b, kDataAt + k, e.data[k]);
    return b;
}

}  // namespace

std::vector<DriverEvent> DriverEvents(const Adapter& a) {
    std::vector<DriverEvent> events;
    if (!TypeEnabled(a, kEventLogEntryAdded)) return events;
    for (const LogEntry& e : a.log) {
        // The sequence number is the event's context; the firmware starts
        // numbering at 1, so an entry numbered 0 was never reported.
        if (e.sequence == 0) continue;
        events.push_back(DriverEvent{kEventLogEntryAdded, e.sequence, EntryImage(e)});
    }
    if (events.size() > kDriverEventCapacity)
        events.erase(events.begin(), events.end() - static_cast<long>(kDriverEventCapacity));
    return events;
}

}  // namespace emu
