#include "commands/list.h"

#include "frontend/pal.h"

// Adapter discovery is not part of this build yet: say so rather than print
// an empty or invented table.
int CmndList() {
    PalPrintf("QUILLARC: Adapter discovery is not available in this build.\n");
    return 0;
}
