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
    {"DISPLAY", CmndDisplay, JsonDisplay, false},
    {"STATUS", CmndStatus, JsonStatus, false},
    {"SETOFFLINE", CmndSetOffline, nullptr, false},
    {"SETONLINE", CmndSetOnline, nullptr, false},
    {"CREATE", CmndCreate, nullptr, true},
    {"DELETE", CmndDelete, nullptr, true},
    {"DELETEVOLUME", CmndDeleteVolume, nullptr, true},
    {"HOTSPARE", CmndHotSpare, nullptr, false},
    {"CONSTCHK", CmndConstChk, nullptr, true},
    {"LOGIR", CmndLogIr, nullptr, true},
    {"BOOTIR", CmndBootIr, nullptr, false},
    {"BOOTENCL", CmndBootEncl, nullptr, false},
    {"ALTBOOTIR", CmndAltBootIr, nullptr, false},
    {"ALTBOOTENCL", CmndAltBootEncl, nullptr, false},
#if QUILLARC_PROFILE == QUILLARC_PROFILE_DOS
    {"MFGPAGE", CmndMfgPage, nullptr, false},
#endif
    {"ACTIVATE", CmndActivate, nullptr, false},
    {"LOCATE", CmndLocate, nullptr, false},
    {nullptr, nullptr, nullptr, false},
};
