/*
 * Starts a consistency check on one RAID volume named on the command line. CmndConstChk checks the
 * word count and asks for YES unless noprompt or a dry run applies. It then parses the volume ID,
 * refuses when the controller's IRCC setting is disabled, resolves the ID to a volume and hands it
 * to StartCheck. It returns 1 when the library starts the check and 0 on every refusal or failure;
 * a dry run returns what ReportDryRun gives.
 */
#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/confirm.h"
#include "commands/controller.h"
#include "commands/run_options.h"
#include "commands/unconfirmed.h"
#include "commands/volume_commands.h"
#include "commands/volume_id.h"
#include "lib/api/qvslib2.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

constexpr uint32_t kAnswerSize = 80;

// It is reached only when neither noprompt nor a dry run applies, so it checks JSON mode alone.
bool UserAgrees() {
    if (RefusePromptInJsonMode()) return false;
    PalPrintf("You are about to start consistency check operation on the specified IR Volume.\n\n");
    PalPrintf("Are you sure you want to proceed (YES/NO)? ");
    char answer[kAnswerSize];
    PalReadLine(answer, sizeof answer);
    if (PalStrIEqual(answer, "YES")) return true;
    PalPrintf("%s: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n", "QUILLARC");
    return false;
}

int StartCheck(const VolumeInfo& volume) {
    PalDebugPrintf(1, "%s: RAID Volume Found.\n", "QUILLARC");
    if (IsDryRun()) {
        char what[96];
        PalSprintf(what, sizeof what, "a consistency check would start on volume %u",
                   static_cast<unsigned>(volume.devHandle));
        return ReportDryRun(what);
    }
    const QvsLib2Status status =
        QvsLib2StartRaidFunction(&volume.volumeKey, raidfunction::kConsistencyCheck, raidfunction::kOptionStart,
                                 nullptr, nullptr);
    if (status != kQvsOk) {
        PalDebugPrintf(3, "%s: failure starting RAID Function; QVSLIB Status = %#010x \n", "QUILLARC", status);
        // When the library cannot say whether the start happened, the volume is read again. Found
        // with a check in progress means one is running, found without one counts as absent, and
        // an unreadable volume stays unknown. In every case 0 is returned, since the start was not
        // confirmed.
        if (QvsLib2OutcomeUnknown(status)) {
            VolumeInfo now{};
            WalkResult unread;
            Seen running = VolumeByKey(&volume.volumeKey, &now, &unread);
            if (running == Seen::Found && !now.status.consistencyCheckInProgress) running = Seen::Absent;
            ReportUnconfirmed("the start of the consistency check", running, "a consistency check is now running",
                              "no consistency check is running");
            return 0;
        }
        PrintLastIocStatus();
        return 0;
    }
    PalPrintf("%s: Consistency Check Operation started on IR Volume.\n", "QUILLARC");
    return 1;
}

}  // namespace

int CmndConstChk(Controller* c, uint32_t argc, char** argv, int noprompt) {
    // noprompt is already out of the count: only the volume ID is left.
    if (argc != 4) {
        PrintUsage("CONSTCHK");
        return 0;
    }
    // The question comes before the volume ID is parsed or looked up, so a refusal stops before
    // any volume is read.
    if (!noprompt && !IsDryRun() && !UserAgrees()) return 0;
    uint32_t volumeId = 0;
    if (!ParseVolumeIdArgument(argv[3], UsageOf("CONSTCHK"), &volumeId)) return 0;
    // A controller whose manufacturing settings forbid the check refuses it
    // whatever volume is named.
    if (c->irccDisabled) {
        PalPrintf("%s: IRCC is disabled on controller %s\n", "QUILLARC", argv[1]);
        return 0;
    }
    PalBlock<VolumeInfo> volume;
    if (!ResolveVolumeId(c, volumeId, "!", volume.get())) return 0;
    return StartCheck(*volume);
}
