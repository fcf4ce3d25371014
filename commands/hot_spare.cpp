/*
 * Runs HOTSPARE. A command of more than four words whose fourth word is "delete" takes the delete
 * path, and anything else takes the add path. Both paths find the drive by its Encl:Bay word, ask
 * for confirmation when ask is set, and stop at a dry-run report before anything changes. When the
 * library cannot tell whether the change happened, they read the controller again and give what
 * they see to ReportUnconfirmed, returning 0. A plain library failure prints the IOC status and
 * returns 0, and only a confirmed change returns 1.
 */
#include "commands/hot_spare.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/confirm.h"
#include "commands/controller.h"
#include "commands/create_errors.h"
#include "commands/device_lists.h"
#include "commands/in_use_guard.h"
#include "commands/run_options.h"
#include "commands/unconfirmed.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"
#include "platform/pal.h"

namespace {

// Add takes four words with the drive at index 3. Delete takes five, with "delete" at index 3 and
// the drive at index 4.
constexpr uint32_t kAddArgCount = 4;
constexpr uint32_t kDeleteArgCount = 5;
constexpr uint32_t kKeywordArg = 3;

// After a creation the controller did not confirm: the adapter read again,
// and whether a hot spare now sits where the drive was.
Seen SpareNowAt(Controller* c, const DeviceIdentity& drive) {
    // If the rescan fails, the answer is Unknown.
    if (QvsLib2RescanAdapter(&c->adapter.adapterKey) != kQvsOk) return Seen::Unknown;
    bool there = false;
    const WalkResult walked = ForEachHotSpare(&c->adapter.adapterKey, [&](const HotSpareStep& step) {
        there = step.record != nullptr && step.record->identity.enclosureHandle == drive.enclosureHandle &&
                step.record->identity.slot == drive.slot;
        // Returning false ends the walk at the first spare in the drive's enclosure and slot.
        return !there;
    });
    // Found holds even if the walk was cut short. Absent is given only after a walk that completed
    // without a match.
    if (there) return Seen::Found;
    return walked.Complete() ? Seen::Absent : Seen::Unknown;
}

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
    // Confirmation comes before the dry-run check, so a dry run still asks.
    if (ask && !ConfirmDataLoss()) return 0;
    if (IsDryRun()) {
        char what[96];
        PalSprintf(what, sizeof what, "hot spare %s would be deleted", drive);
        return ReportDryRun(what);
    }
    const QvsLib2Status status = QvsLib2DeleteHotSpare(&spare.physDiskKey);
    // A disk that can no longer be found counts as no longer a spare (Found), and an unreadable
    // one counts as Unknown. A disk still in the hot-spare state gives Absent, and one in any
    // other state gives Found.
    if (QvsLib2OutcomeUnknown(status)) {
        PhysDiskInfo now{};
        WalkResult unread;
        const Seen read = PhysDiskByKey(&spare.physDiskKey, &now, &unread);
        const bool stillSpare = read == Seen::Found && now.member.state == page::disk0::kStateHotSpare;
        ReportUnconfirmed("the deletion of the hot spare",
                          read == Seen::Absent ? Seen::Found : read == Seen::Unknown ? Seen::Unknown
                                               : stillSpare ? Seen::Absent : Seen::Found,
                          "it is no longer a hot spare", "it is still a hot spare");
        return 0;
    }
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
    // The in-use check runs before the question, so a refused drive is never asked about.
    if (!MayChangeDrive(c, device.identity)) return 0;
    if (ask && !ConfirmDataLoss()) return 0;
    CreateErrorList errors{};
    errors.listBytes = sizeof errors;
    if (!IsDryRun()) PalPrintf("Please wait, may take up to a minute...\n");
    // A dry run runs the library's checks alone, which report every finding.
    const QvsLib2Status status = QvsLib2CreateHotSpare(&device.deviceKey, &errors, IsDryRun() ? 0 : 1);
    // The dry-run report comes only when the checks pass. Failed checks fall through to the error
    // list below.
    if (status == kQvsOk && IsDryRun()) {
        char what[96];
        PalSprintf(what, sizeof what, "%s would become a global hot spare", drive);
        return ReportDryRun(what);
    }
    if (status == kQvsOk) {
        PalPrintf("%s: Hot Spare disk created successfully.\n", "QUILLARC");
        return 1;
    }
    // The unconfirmed path applies only to a real run. A dry run with a failing status prints its
    // findings through PrintCreateErrors.
    if (!IsDryRun() && QvsLib2OutcomeUnknown(status)) {
        ReportUnconfirmed("the creation of the hot spare", SpareNowAt(c, device.identity),
                          "the drive is now a hot spare", "the drive is not a hot spare");
        return 0;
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
    // argc is passed by address so the word counts below see what TakeJsonNoPrompt leaves.
    const bool ask = !TakeJsonNoPrompt(&argc, argv, noprompt);
    // A four-word command whose drive word is "delete" still goes to AddHotSpare.
    if (argc > kAddArgCount && PalStrIEqual(argv[kKeywordArg], "delete")) return DeleteHotSpare(c, argc, argv, ask);
    return AddHotSpare(c, argc, argv, ask);
}
