// The firmware's answer to the last request, as commands report it after a
// failed library operation.
#pragma once

#include <stdint.h>

// "QUILLARC: IocStatus = .. IocLogInfo = ..", written when level is at most
// the diagnostic threshold; level 0 always writes it (the console line).
void ReportLastIocStatus(uint32_t level);
