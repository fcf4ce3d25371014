/*
 * Fetches the library's last firmware status and prints its IocStatus and IocLogInfo in
 * hexadecimal at the given debug level.
 */
#include "commands/last_status.h"

#include "frontend/pal.h"
#include "lib/qvslib2.h"

void ReportLastIocStatus(uint32_t level) {
    QvsLib2LastStatus last{};
    QvsLib2GetLastStatus(&last);
    PalDebugPrintf(level, "%s: IocStatus = %x IocLogInfo = %x\n", "QUILLARC", static_cast<unsigned>(last.iocStatus),
                   static_cast<unsigned>(last.iocLogInfo));
}
