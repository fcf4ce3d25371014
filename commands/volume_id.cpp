#include "commands/volume_id.h"

#include "platform/pal.h"

bool ParseVolumeIdArgument(const char* argument, const char* usage, uint32_t* id) {
    if (PalStrToNum(argument, id)) return true;
    PalPrintf("%s: Invalid Volume ID specified \"%s\"!\n", "QUILLARC", argument);
    if (usage != nullptr) PalPrintf("%s", usage);
    return false;
}

VolumeLookup ResolveVolumeId(Controller* controller, uint32_t id, const char* idEnd, VolumeInfo* out) {
    if (out == nullptr) {
        PalPrintf("%s: Insufficient resources, couldn't complete command!\n", "QUILLARC");
        return VolumeLookup::Failed;
    }
    const VolumeLookup found = FindVolumeById(controller, id, out);
    if (found == VolumeLookup::NotFound) {
        PalPrintf("%s: There is no IR volume on the controller with Volume ID = %d%s\n", "QUILLARC",
                  static_cast<int>(id), idEnd);
    }
    return found;
}
