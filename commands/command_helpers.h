// Small pieces the RAID commands share: the last request's status lines and
// the exchange of the few frames a command builds
// itself (LOCATE, ACTIVATE).
#pragma once

#include <stdint.h>

#include "lib/api/qvslib2.h"
#include "platform/pal.h"

struct Controller;

// "<prefix>: IocStatus = %x IocLogInfo = %x" from the last request, on the
// console, or only at the given diagnostic level.
void PrintLastIocStatus();
void DebugLastIocStatus(uint32_t level);
// The status line of the request that would have made the change. A dry run
// sent none, and the status of whatever it last read would pass for that
// request's answer, so it shows none.
void PrintActionIocStatus();

// Sends a frame the command built itself, with the request signature so the
// reply's status is taken; 0 when the exchange took place, and then
// *status holds the reply's IOCStatus (without its log-info bit).
QvsLib2Status IssueOwnFrame(Controller* controller, uint8_t* frame, uint32_t frameSize, uint8_t* reply,
                            uint32_t replySize, uint32_t timeoutSeconds, uint32_t dataElementOffset,
                            QvsLib2LastStatus* status);

// Takes the next object of a walk over firmware answers (what names the
// objects, e.g. "enclosures"). When the walk can go no further (the firmware
// named an object again, or more than it can hold) says so on the console
// and returns false: the list could not be read, which is not its end.
bool TakeWalked(WalkGuard& guard, uint32_t id, const char* what);

// Closes a file the command wrote its output to. False, after a line naming
// the file, when not all of it reached the file (a full disk, a failed flush
// or close): a file that holds part of a report or log must not pass for a
// copy of it. A null file is no output file and gives true.
bool CloseOutputFile(PalFile* file, const char* name);

// A dry run's one line about what the command would have done, in place of
// doing it; returns 1, the command's success.
int ReportDryRun(const char* what);
