#include "frontend/entry.h"

#include "frontend/device_lists.h"
#include "frontend/dispatch.h"
#include "frontend/pal.h"
#include "frontend/run_options.h"
#include "lib/qvslib2.h"

namespace {

constexpr const char* kVersion = "17.00.00.00";
constexpr const char* kBuildDate = "2018.04.02";

void ExitCleanup() { ReleaseDeviceLists(); }

}  // namespace

int QuillarcMain(uint32_t argc, char** argv) {
    argc = TakeRunOptions(argc, argv);
    PalPrintf("\n");
    PalPrintf("Version %s (%s) \n", kVersion, kBuildDate);
    PalPrintf("\n");

    InitDebugSettings();

    if (QvsLib2Init() != 0) {
        PalPrintf("QUILLARC: Error in Initialization.\n");
        ExitCleanup();
        return 1;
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
        PalPrintf("QUILLARC: Utility Completed Successfully.\n");
        ExitCleanup();
        return 0;
    }
    ExitCleanup();
    return 1;
}
