/*
 * Picks the wording that matches what the fresh read showed and prints one line. A read that
 * failed gets its own fixed wording instead of either caller text.
 */
#include "commands/unconfirmed.h"

#include "platform/pal.h"

void ReportUnconfirmed(const char* request, Seen made, const char* madeText, const char* notMadeText) {
    const char* now = made == Seen::Found    ? madeText
                      : made == Seen::Absent ? notMadeText
                                             : "whether it was made could not be read";
    PalPrintf("%s: The controller did not confirm %s; %s.\n", "QUILLARC", request, now);
}
