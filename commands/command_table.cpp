#include "commands/command_table.h"

#include "commands/boot_device.h"
#include "commands/create.h"
#include "commands/delete.h"
#include "commands/display.h"
#include "commands/hot_spare.h"
#include "commands/locate.h"
#include "commands/log_ir.h"
#include "commands/set_online_offline.h"
#include "commands/status.h"
#include "commands/volume_commands.h"

// Rows are added as their handlers are built; the order is the order of the
// table the dispatcher searches.
const CommandEntry kCommandTable[] = {
    {"DISPLAY", CmndDisplay},
    {"STATUS", CmndStatus},
    {"SETOFFLINE", CmndSetOffline},
    {"SETONLINE", CmndSetOnline},
    {"CREATE", CmndCreate},
    {"DELETE", CmndDelete},
    {"DELETEVOLUME", CmndDeleteVolume},
    {"HOTSPARE", CmndHotSpare},
    {"CONSTCHK", CmndConstChk},
    {"LOGIR", CmndLogIr},
    {"BOOTIR", CmndBootIr},
    {"BOOTENCL", CmndBootEncl},
    {"ALTBOOTIR", CmndAltBootIr},
    {"ALTBOOTENCL", CmndAltBootEncl},
    {"ACTIVATE", CmndActivate},
    {"LOCATE", CmndLocate},
    {nullptr, nullptr},
};
