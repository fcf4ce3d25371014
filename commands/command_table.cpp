#include "commands/command_table.h"

#include "commands/boot_device.h"
#include "commands/create.h"
#include "commands/delete.h"
#include "commands/display.h"
#include "commands/hot_spare.h"
#include "commands/json_commands.h"
#include "commands/locate.h"
#include "commands/log_ir.h"
#include "commands/mfg_page.h"
#include "commands/set_online_offline.h"
#include "commands/status.h"
#include "commands/volume_commands.h"
#include "platform/common/build_profile.h"

// Rows are added as their handlers are built; the order is the order of the
// table the dispatcher searches.
const CommandEntry kCommandTable[] = {
    {"DISPLAY", CmndDisplay, JsonDisplay},
    {"STATUS", CmndStatus, JsonStatus},
    {"SETOFFLINE", CmndSetOffline, nullptr},
    {"SETONLINE", CmndSetOnline, nullptr},
    {"CREATE", CmndCreate, nullptr},
    {"DELETE", CmndDelete, nullptr},
    {"DELETEVOLUME", CmndDeleteVolume, nullptr},
    {"HOTSPARE", CmndHotSpare, nullptr},
    {"CONSTCHK", CmndConstChk, nullptr},
    {"LOGIR", CmndLogIr, nullptr},
    {"BOOTIR", CmndBootIr, nullptr},
    {"BOOTENCL", CmndBootEncl, nullptr},
    {"ALTBOOTIR", CmndAltBootIr, nullptr},
    {"ALTBOOTENCL", CmndAltBootEncl, nullptr},
#if QUILLARC_PROFILE == QUILLARC_PROFILE_DOS
    {"MFGPAGE", CmndMfgPage, nullptr},
#endif
    {"ACTIVATE", CmndActivate, nullptr},
    {"LOCATE", CmndLocate, nullptr},
    {nullptr, nullptr, nullptr},
};
