#include "commands/hot_spare.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/confirm.h"
#include "commands/controller.h"
#include "commands/create_errors.h"
#include "commands/device_lists.h"
#include "commands/in_use_guard.h"
#include "commands/run_options.h"
#include "lib/api/qvslib2.h"
#include "platform/pal.h"

namespace {

constexpr uint32_t kAddArgCount = 4;
constexpr uint32_t kDeleteArgCount = 5;
constexpr uint32_t kKeywordArg = 3;

int ShowUsage() {
    PrintUsage("HOTSPARE");
    return 0;
}

int DeleteHotSpare(Controller* c, uint32_t argc, char** argv, bool ask) {
    if (argc != kDeleteArgCount) return ShowUsage();
    const char* drive = argv[kKeywordArg + 1];
    HotSpareInfo spare{};
    switch (GetHotSpareInfoFromEncBayNum(c, drive, &spare)) {
        case Seen::Unknown: return 0;
        case Seen::Absent: PalPrintf("%s: The %s is not a valid HotSpare device.\n", "QUILLARC", drive); return 0;
        case Seen::Found: break;
    }
    if (ask && !ConfirmDataLoss()) return 0;
    if (IsDryRun()) {
        char what[96];
        PalSprintf(what, sizeof what, "hot spare %s would be deleted", drive);
        return ReportDryRun(what);
    }
    const QvsLib2Status status = QvsLib2DeleteHotSpare(&spare.physDiskKey);
    if (status != kQvsOk) {
        PalDebugPrintf(4, "%s: failure deleting HotSpare drive; QVSLIB Status = %#010x \n", "QUILLARC", status);
        PrintLastIocStatus();
        PalPrintf("%s: Hot Spare disk delete failed.\n", "QUILLARC");
        return 0;
    }
    PalPrintf("%s: Hot Spare disk deleted successfully.\n", "QUILLARC");
    return 1;
}

int AddHotSpare(Controller* c, uint32_t argc, char** argv, bool ask) {
    if (argc != kAddArgCount) return ShowUsage();
    const char* drive = argv[kKeywordArg];
    DeviceInfo device{};
    switch (GetDeviceInfoFromEncBayNum(c, drive, &device)) {
        case Seen::Unknown: return 0;
        case Seen::Absent: PalPrintf("%s: No Device found at %s to create HotSpare.\n", "QUILLARC", drive); return 0;
        case Seen::Found: break;
    }
    if (!MayChangeDrive(c, device.identity)) return 0;
    if (ask && !ConfirmDataLoss()) return 0;
    CreateErrorList errors{};
    errors.listBytes = sizeof errors;
    if (!IsDryRun()) PalPrintf("Please wait, may take up to a minute...\n");
    // A dry run runs the library's checks alone, which report every finding.
    const QvsLib2Status status = QvsLib2CreateHotSpare(&device.deviceKey, &errors, IsDryRun() ? 0 : 1);
    if (status == kQvsOk && IsDryRun()) {
        char what[96];
        PalSprintf(what, sizeof what, "%s would become a global hot spare", drive);
        return ReportDryRun(what);
    }
    if (status == kQvsOk) {
        PalPrintf("%s: Hot Spare disk created successfully.\n", "QUILLARC");
        return 1;
    }
    PrintCreateErrors(errors, RepeatsForHotSpare);
    PalDebugPrintf(4, "%s: failure adding HotSpare drive; QVSLIB Status = %#010x \n", "QUILLARC", status);
    PrintActionIocStatus();
    PalPrintf("%s: Hot Spare disk create failed.\n", "QUILLARC");
    return 0;
}

}  // namespace

// The command has no noprompt form: it always asks, and an extra word makes
// the argument count wrong. JSON mode, where nobody can answer, takes a last
// word noprompt instead.
int CmndHotSpare(Controller* c, uint32_t argc, char** argv, int noprompt) {
    const bool ask = !TakeJsonNoPrompt(&argc, argv, noprompt);
    if (argc > kAddArgCount && PalStrIEqual(argv[kKeywordArg], "delete")) return DeleteHotSpare(c, argc, argv, ask);
    return AddHotSpare(c, argc, argv, ask);
}
