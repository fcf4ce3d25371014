#include "frontend/entry.h"

#include "commands/device_lists.h"
#include "commands/json_document.h"
#include "commands/run_options.h"
#include "frontend/dispatch.h"
#include "lib/api/qvslib2.h"
#include "platform/common/build_profile.h"
#include "platform/pal.h"
#if QUILLARC_PROFILE == QUILLARC_PROFILE_UEFI
#include "frontend/firmware_drivers.h"
#include "lib/api/teardown.h"
#endif

namespace {

constexpr const char* kVersion = "17.00.00.00";
constexpr const char* kBuildDate = "2018.04.02";

void ExitCleanup() {
    ReleaseDeviceLists();
#if QUILLARC_PROFILE == QUILLARC_PROFILE_UEFI
    // The controllers go back to their driver only once nothing of ours
    // is left in them.
    QvsLib2Teardown();
    PalReattachControllerDrivers();
#endif
}

// The UEFI program takes the controllers from their driver once the
// library is up.
uint32_t StartLibrary() {
    const uint32_t status = QvsLib2Init();
#if QUILLARC_PROFILE == QUILLARC_PROFILE_UEFI
    if (status != 0) {
        PalPrintf("\nFailed in QvsLib2Init \n");
        return status;
    }
    PalDetachControllerDrivers();
#endif
    return status;
}

// The end of every run: in JSON mode the document takes the place of the
// closing line.
int FinishRun(int exitStatus) {
    ExitCleanup();
    return IsJsonMode() ? JsonFinishRun(exitStatus) : exitStatus;
}

}  // namespace

int QuillarcMain(uint32_t argc, char** argv) {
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

    if (StartLibrary() != 0) {
        PalPrintf("QUILLARC: Error in Initialization.\n");
        return FinishRun(1);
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
        return FinishRun(0);
    }
    return FinishRun(1);
}
