// RAID action requests: one handler per action, registered below; the
// RAID engine (emu/engine) carries what they set in motion.
#include "emu/functions/handlers.h"
#include "emu/functions/raid/raid_actions.h"
#include "emu/functions/raid/raid_refusal.h"
#include "emu/layouts/firmware_status.h"

namespace emu {

namespace {

// Searched linearly by action code; a code not listed is refused as malformed.
const RaidActionEntry kActions[] = {
    {0x01, RaidActionIndicator},
    {0x02, RaidActionCreateVolume},
    {0x03, RaidActionDeleteVolume},
    {0x0A, RaidActionDiskOffline},
    {0x0B, RaidActionDiskOnline},
    {0x0F, RaidActionFailDisk},
    {0x11, RaidActionActivateVolume},
    {0x1D, RaidActionCreateHotSpare},
    {0x1E, RaidActionDeleteHotSpare},
    {0x21, RaidActionStartFunction},
    {0x22, RaidActionStopFunction},
    {0x23, RaidActionCompatibilityCheck},
    {0x81, RaidActionVendor},
};

}  // namespace

void HandleRaidAction(Adapter& a, const Request& req, Reply& r) {
    namespace L = layout::raid_action;
    uint8_t action = Get8(req.frame, L::kAction);
    Put8(r.frame, L::kAction, action);
    // Action, volume and disk fields are echoed before any check, so even a refused reply names
    // what was asked.
    Put16(r.frame, L::kVolumeHandle, Get16(req.frame, L::kVolumeHandle));
    Put8(r.frame, L::kPhysDiskNumber, Get8(req.frame, L::kPhysDiskNumber));
    // Adapters without IR firmware refuse every RAID action before dispatch.
    if (!a.irFirmware) {
        SetStatus(r.frame, ioc_status::kInvalidFunction);
        return;
    }
    for (const auto& entry : kActions)
        if (entry.action == action) {
            // The action's handler sets the reply's status and data itself.
            entry.handler(a, req, r);
            return;
        }
    Refuse(req, r, Refusal::Malformed);
}

}  // namespace emu
