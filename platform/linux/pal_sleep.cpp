// Waits of whole seconds (LOCATE's wait option).
#include <unistd.h>

#include "platform/pal.h"

void PalSleep(uint32_t seconds) {
    PalFlushOutput();
    while (seconds > 0) seconds = sleep(seconds);
}
