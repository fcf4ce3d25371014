// Short waits of the Linux build (a platform of its own may count them
// instead, as the direct programs' host test platform does).
#include <unistd.h>

#include "platform/pal.h"

void PalStallUs(uint32_t microseconds) { usleep(microseconds); }
