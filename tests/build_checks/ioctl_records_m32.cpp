// Compiled with -m32: the control-device records must come out with the
// driver's 32-bit sizes and request numbers (the header asserts them).
#include "transport/linux/ioctl_records.h"

static_assert(sizeof(void*) == 4, "this check is meant for a 32-bit compile");
