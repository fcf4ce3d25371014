#include "commands/command_table.h"

#include "commands/boot_device.h"
#include "commands/display.h"
#include "commands/log_ir.h"
#include "commands/status.h"

// Rows are added as their handlers are built; the order is the order of the
// table the dispatcher searches.
const CommandEntry kCommandTable[] = {
    {"DISPLAY", CmndDisplay},
    {"STATUS", CmndStatus},
    {"LOGIR", CmndLogIr},
    {"BOOTIR", CmndBootIr},
    {"BOOTENCL", CmndBootEncl},
    {"ALTBOOTIR", CmndAltBootIr},
    {"ALTBOOTENCL", CmndAltBootEncl},
    {nullptr, nullptr},
};
