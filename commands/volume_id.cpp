/*
 * Parses a volume ID with PalStrToNum, then resolves it by counting the controller's volumes and
 * searching them by ID. Every failure prints its own reason here.
 */
#include "commands/volume_id.h"

#include "commands/controller.h"
#include "platform/pal.h"

bool ParseVolumeIdArgument(const char* argument, const char* usage, uint32_t* id) {
    if (PalStrToNum(argument, id)) return true;
    PalPrintf("%s: Invalid Volume ID specified \"%s\"!\n", "QUILLARC", argument);
    if (usage != nullptr) PalPrintf("%s", usage);
    return false;
}

bool ResolveVolumeId(Controller* c, uint32_t id, const char* idEnd, VolumeInfo* out) {
    // A null out means the caller's allocation failed, and it is reported as insufficient
    // resources.
    if (out == nullptr) {
        PalPrintf("%s: Insufficient resources, couldn't complete command!\n", "QUILLARC");
        return false;
    }
    uint32_t count = 0;
    WalkResult result = CountVolumes(&c->adapter.adapterKey, &count);
    // When the count could not be read, the no-volumes message and the search are both skipped,
    // and control falls through to ReportUnread.
    if (result.Complete() && count == 0) {
        PalPrintf("%s: there are no IR volumes on the controller!\n", "QUILLARC");
        return false;
    }
    switch (result.Complete() ? FindVolume(&c->adapter.adapterKey, id, out, &result) : Seen::Unknown) {
        case Seen::Found: return true;
        case Seen::Absent:
            PalPrintf("%s: There is no IR volume on the controller with Volume ID = %d%s\n", "QUILLARC",
                      static_cast<int>(id), idEnd);
            return false;
        case Seen::Unknown: break;
    }
    ReportUnread(result);
    return false;
}
