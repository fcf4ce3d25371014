/*
 * Asks the operator to confirm before a command changes a controller, and answers for the operator
 * where nobody can. In a dry run both questions pass without printing anything. In JSON mode every
 * question is refused, with an error message added to the document, so the caller changes nothing.
 */
#include "commands/confirm.h"

#include "commands/json_document.h"
#include "commands/run_options.h"
#include "platform/pal.h"

namespace {

constexpr uint32_t kAnswerSize = 80;

constexpr const char* kProceedQuestion =
    "WARNING: Proceeding with this operation may cause data loss or data\n"
    "         corruption. Are you sure you want to proceed (YES/NO)? ";
constexpr const char* kLastChanceQuestion =
    "\nWARNING: This is your last chance to abort this operation. Do you wish\n"
    "         to abort (YES/NO)? ";

}  // namespace

bool RefusePromptInJsonMode() {
    if (!IsJsonMode()) return false;
    JsonAddMessage(JsonSeverity::Error,
                   "QUILLARC: This command asks for confirmation; in JSON mode it runs only with noprompt.");
    return true;
}

// Only a last word noprompt is taken, and only in JSON mode for a command that allows it; for
// example, argc 5 with argv[4] "noprompt" leaves argc 4.
bool TakeJsonNoPrompt(uint32_t* argc, char** argv, int noprompt) {
    if (!IsJsonMode() || !noprompt || *argc == 0 || !PalStrIEqual(argv[*argc - 1], "noprompt")) return false;
    --*argc;
    return true;
}

// A dry run asks nothing: it changes nothing either.
bool AnswerIs(const char* question, const char* expected) {
    if (IsDryRun()) return true;
    if (RefusePromptInJsonMode()) return false;
    PalPrintf("%s", question);
    char answer[kAnswerSize];
    return PalStrIEqual(PalReadLine(answer, kAnswerSize), expected) != 0;
}

bool ConfirmDataLoss() {
    if (IsDryRun()) return true;
    if (RefusePromptInJsonMode()) return false;
    if (!AnswerIs(kProceedQuestion, "YES")) {
        PalPrintf("%s: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n", "QUILLARC");
        return false;
    }
    // The second question passes only on NO, because it asks whether to abort.
    if (!AnswerIs(kLastChanceQuestion, "NO")) {
        PalPrintf("%s: you must answer \"NO\" or \"no\" to proceed; operation aborted!\n", "QUILLARC");
        return false;
    }
    return true;
}
