// The key press LOCATE waits for, from standard input.
#include <stdio.h>

#include "platform/pal.h"

int PalGetChar(void) {
    PalFlushOutput();
    return getchar();
}
