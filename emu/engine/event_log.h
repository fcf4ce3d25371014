// The IR event log the firmware keeps (log page 0): one 48-byte entry per
// configuration event, numbered and time-stamped in seconds since reset.
#pragma once

#include <cstdint>

#include "emu/model/model.h"

namespace emu {

// Locale (what the event is about) and code (what happened). The codes
// continue the numbering the factory log of the default topology uses.
enum class EventLocale : uint16_t { Volume = 0x0001, PhysDisk = 0x0002, HotSpare = 0x0003, Operation = 0x0004 };

enum class EventCode : uint16_t {
    VolumeCreated = 0x0001,
    VolumeDeleted = 0x0002,
    VolumeStateChanged = 0x0003,  // value = new state, previous = old state
    VolumeActivated = 0x0004,
    DiskAddedToVolume = 0x0005,
    DiskRemovedFromVolume = 0x0006,
    DiskStateChanged = 0x0007,  // value = new state, previous = old state, reason = offline reason
    HotSpareCreated = 0x0011,
    HotSpareDeleted = 0x0012,
    HotSpareTookOver = 0x0013,
    OperationStarted = 0x0021,  // value = operation kind
    OperationFinished = 0x0022,
    OperationStopped = 0x0023,
};

// Entry data: volume handle (u16 at 0), physical-disk number (u8 at 2),
// device handle (u16 at 4), value (u8 at 6), previous value (u8 at 7),
// offline reason (u8 at 8).
struct EventFacts {
    uint16_t volume = 0;
    uint8_t physDisk = 0;
    uint16_t device = 0;
    uint8_t value = 0;
    uint8_t previous = 0;
    uint8_t reason = 0;
};

// The log keeps the newest entries when it is full.
inline constexpr size_t kLogCapacity = 128;

void LogEvent(Adapter& a, EventLocale locale, EventCode code, const EventFacts& facts);

}  // namespace emu
