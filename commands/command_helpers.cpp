/*
 * Holds output and exchange helpers the commands share: the last request's IOC status lines, the
 * failure lines for a walk that cannot continue, sending a frame a command built with its own
 * time-out, closing output files, and the dry-run line.
 */
#include "commands/command_helpers.h"

#include "commands/controller.h"
#include "commands/run_options.h"
#include "lib/api/qvslib2.h"

namespace {

constexpr const char* kIocStatusLine = "%s: IocStatus = %x IocLogInfo = %x\n";

QvsLib2LastStatus LastStatus() {
    QvsLib2LastStatus last{};
    QvsLib2GetLastStatus(&last);
    return last;
}

}  // namespace

void PrintLastIocStatus() {
    const QvsLib2LastStatus last = LastStatus();
    PalPrintf(kIocStatusLine, "QUILLARC", last.iocStatus, last.iocLogInfo);
}

void PrintActionIocStatus() {
    // In a dry run nothing is printed, so a status left over from an earlier read is never shown
    // as the result of the action.
    if (!IsDryRun()) PrintLastIocStatus();
}

bool TakeWalked(WalkGuard& guard, uint32_t id, const char* what) {
    const QvsLib2Status status = guard.Take(id);
    if (status == kQvsOk) return true;
    // Only kQvsNoMemory gets the allocation line; every other non-OK status from Take is reported
    // as a list that does not end.
    if (status == kQvsNoMemory) {
        PalPrintf("%s: failure allocating memory to read the list of %s\n", "QUILLARC", what);
    } else {
        PalPrintf("%s: The controller's list of %s does not end (an entry repeats or there are more than the "
                  "controller can hold); it cannot be read.\n",
                  "QUILLARC", what);
    }
    return false;
}

void DebugLastIocStatus(uint32_t level) {
    const QvsLib2LastStatus last = LastStatus();
    PalDebugPrintf(level, kIocStatusLine, "QUILLARC", last.iocStatus, last.iocLogInfo);
}

QvsLib2Status IssueOwnFrame(Controller* c, uint8_t* frame, uint32_t frameSize, uint8_t* reply, uint32_t replySize,
                            uint32_t timeoutSeconds, uint32_t dataElementOffset, QvsLib2LastStatus* status) {
    QvsLib2Request descriptor =
        MakeRequest(c->adapter.adapterKey, frame, frameSize, reply, replySize, dataElementOffset);
    // The time-out is set after MakeRequest, so the command's own value is what goes out with the
    // request.
    descriptor.timeoutSeconds = timeoutSeconds;
    const QvsLib2Status result = QvsLib2IssueRequest(&descriptor);
    *status = descriptor.status;
    return result;
}

bool CloseOutputFile(PalFile* file, const char* name) {
    if (PalFileClose(file)) return true;
    PalPrintf("%s: Writing the file %s failed; the file is incomplete.\n", "QUILLARC", name);
    return false;
}

int ReportDryRun(const char* what) {
    PalPrintf("%s: Dry run: %s; nothing was changed.\n", "QUILLARC", what);
    // Returning 1 lets handlers end with "return ReportDryRun(...)", which counts as success.
    return 1;
}
