#include "commands/command_table.h"

#include "commands/display.h"
#include "commands/status.h"

// Rows are added as their handlers are built; the order is the order of the
// table the dispatcher searches.
const CommandEntry kCommandTable[] = {
    {"DISPLAY", CmndDisplay},
    {"STATUS", CmndStatus},
    {nullptr, nullptr},
};
