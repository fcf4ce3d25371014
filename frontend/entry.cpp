#include "frontend/entry.h"

#include "commands/json_document.h"
#include "commands/run_options.h"
#include "frontend/dispatch.h"
#include "lib/api/qvslib2.h"
#include "lib/api/teardown.h"
#include "platform/common/profile_traits.h"
#include "platform/pal.h"

namespace {

constexpr const char* kVersion = "17.00.00.00";
constexpr const char* kBuildDate = "2018.04.02";

void ExitCleanup(const PlatformHooks& hooks) {
    // The controllers go back to their driver only once nothing of ours
    // is left in them.
    if constexpr (profile::kTraits.releaseLibraryAtExit) QvsLib2Teardown();
    if (hooks.libraryEnded != nullptr) hooks.libraryEnded();
}

uint32_t StartLibrary(const PlatformHooks& hooks) {
    const uint32_t status = QvsLib2Init();
    if (status != 0) {
        if (profile::kTraits.libraryStartFailure != nullptr) PalPrintf("%s", profile::kTraits.libraryStartFailure);
        return status;
    }
    if (hooks.libraryStarted != nullptr) hooks.libraryStarted();
    return status;
}

// The end of every run: in JSON mode the document takes the place of the
// closing line.
int FinishRun(int exitStatus, const PlatformHooks& hooks) {
    ExitCleanup(hooks);
    return IsJsonMode() ? JsonFinishRun(exitStatus) : exitStatus;
}

}  // namespace

int QuillarcMain(uint32_t argc, char** argv, const PlatformHooks& hooks) {
    // The options are taken out of argv; the JSON document records the
    // arguments as they were typed.
    const uint32_t typedCount = argc;
    auto* typed = static_cast<char**>(PalMalloc(sizeof(char*) * (argc + 1)));
    if (typed != nullptr) PalMemCpy(typed, argv, sizeof(char*) * argc);
    argc = TakeRunOptions(argc, argv);
    JsonRunState json;
    if (IsJsonMode()) {
        JsonBeginRun(json, typed != nullptr ? typedCount : argc, typed != nullptr ? typed : argv, kVersion);
    }
    PalFree(typed);
    if (!IsJsonMode()) {
        PalPrintf("\n");
        PalPrintf("Version %s (%s) \n", kVersion, kBuildDate);
        PalPrintf("\n");
    }

    InitDebugSettings();

    if (StartLibrary(hooks) != 0) {
        PalPrintf("QUILLARC: Error in Initialization.\n");
        return FinishRun(1, hooks);
    }
    // A dry run looks and checks; the library refuses anything that writes,
    // whatever a command does.
    if (IsDryRun()) QvsLib2SetWriteProtect(1);

    // The scan and the command share one set of answers (each page and each
    // drive's identity read once); nothing of them outlives the command.
    QvsLib2BeginCommand();
    const int result = ExecuteCommand(argc, argv);
    QvsLib2EndCommand();
    if (result == 1) {
        if (!IsJsonMode()) PalPrintf("QUILLARC: Utility Completed Successfully.\n");
        return FinishRun(0, hooks);
    }
    return FinishRun(1, hooks);
}
