// Handlers of single RAID actions.
#pragma once

#include "emu/firmware/firmware.h"

namespace emu {

// Pairs one RAID action code with the handler that serves it.
struct RaidActionEntry {
    uint8_t action;
    // Every handler reads the adapter and request and writes either its result or a refusal into
    // the reply.
    void (*handler)(Adapter&, const Request&, Reply&);
};

// Writes the volume's current operation size and its remaining blocks into the reply data.
void RaidActionIndicator(Adapter&, const Request&, Reply&);
void RaidActionCreateVolume(Adapter&, const Request&, Reply&);
void RaidActionDeleteVolume(Adapter&, const Request&, Reply&);
void RaidActionDiskOffline(Adapter&, const Request&, Reply&);
void RaidActionDiskOnline(Adapter&, const Request&, Reply&);
void RaidActionFailDisk(Adapter&, const Request&, Reply&);
void RaidActionActivateVolume(Adapter&, const Request&, Reply&);
void RaidActionCreateHotSpare(Adapter&, const Request&, Reply&);
void RaidActionDeleteHotSpare(Adapter&, const Request&, Reply&);
void RaidActionStartFunction(Adapter&, const Request&, Reply&);
void RaidActionStopFunction(Adapter&, const Request&, Reply&);
// Reports whether a candidate drive matches a source drive or volume, or only the source's
// attributes; it changes nothing.
void RaidActionCompatibilityCheck(Adapter&, const Request&, Reply&);
void RaidActionVendor(Adapter&, const Request&, Reply&);

}  // namespace emu
