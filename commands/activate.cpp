/*
 * Carries out the ACTIVATE command, which asks the firmware to bring an inactive RAID volume back
 * into use. CmndActivate checks the arguments and turns the volume id into a VolumeInfo record,
 * then hands off to Activate. Activate declines a volume that is not inactive and reports a dry
 * run instead of acting on one. Otherwise SendActivate builds a RAID action request frame itself
 * and exchanges it through IssueOwnFrame. When that exchange ends with an unknown outcome, the
 * volume is read again by its key, so the report can say whether the activation took effect.
 */
#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/controller.h"
#include "commands/run_options.h"
#include "commands/unconfirmed.h"
#include "commands/volume_commands.h"
#include "commands/volume_id.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/raid_action.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

// What this command's own RAID action exchange asks for: a reply buffer
// shorter than the library's, and its own time-out.
namespace activate {
// The reply buffer for this exchange is this many bytes, and IssueOwnFrame is given exactly this
// size.
constexpr uint32_t kReplySize = 44;
constexpr uint32_t kTimeoutSeconds = 60;
}  // namespace activate

// The exchange's status: kQvsOk when the firmware took the request and
// answered without error, kQvsRaidActionFailed when it refused it.
QvsLib2Status SendActivate(Controller* c, uint16_t volumeHandle) {
    // Both frames start zeroed, so every request byte the code below does not set goes out as
    // zero.
    uint8_t request[raidaction::kRequestSize] = {};
    uint8_t replyFrame[activate::kReplySize] = {};
    request[raidaction::kAction] = raidaction::kActivateVolume;
    request[message::kFunction] = function::kRaidAction;
    // The volume is named only by its device handle, written at the action's handle offset in the
    // request.
    wire::Put16(request, raidaction::kVolDevHandle, volumeHandle);
    QvsLib2LastStatus status{};
    // The data element offset passed here is the full request size.
    const QvsLib2Status exchanged = IssueOwnFrame(c, request, sizeof request, replyFrame, sizeof replyFrame,
                                                  activate::kTimeoutSeconds, raidaction::kRequestSize, &status);
    // A failed exchange passes its own status through unchanged, so Activate can still tell an
    // unknown outcome from a refusal.
    if (exchanged != kQvsOk) return exchanged;
    // Any nonzero IOCStatus in the reply counts as a refusal, even when the exchange itself
    // succeeded.
    return status.iocStatus == 0 ? kQvsOk : kQvsRaidActionFailed;
}

// Returns 1 only after a confirmed activation or a dry run; a volume that is not inactive, a
// refusal and an unconfirmed outcome all return 0.
int Activate(Controller* c, const VolumeInfo& volume, uint32_t volumeId) {
    PalDebugPrintf(1, "%s: RAID Volume Found 0x%x 0x%x.\n", "QUILLARC", volumeId, c->adapter.adapterKey);
    // An inactiveStatus of zero ends the command before anything is sent.
    if (volume.inactiveStatus == 0) {
        PalPrintf("%s: RAID Volume not in INACTIVE state.\n", "QUILLARC");
        return 0;
    }
    if (IsDryRun()) {
        char what[96];
        PalSprintf(what, sizeof what, "volume %u would be activated", static_cast<unsigned>(volumeId));
        return ReportDryRun(what);
    }
    const QvsLib2Status status = SendActivate(c, volume.devHandle);
    if (status == kQvsOk) {
        PalPrintf("%s: ACTIVATE Volume %d Passed!\n", "QUILLARC", static_cast<int>(volumeId));
        return 1;
    }
    // The state is read back by volumeKey, not by id. If it cannot be read the result is Unknown,
    // if it is still inactive Absent, and otherwise Found.
    if (QvsLib2OutcomeUnknown(status)) {
        VolumeInfo now{};
        WalkResult unread;
        const Seen read = VolumeByKey(&volume.volumeKey, &now, &unread);
        const Seen active = read != Seen::Found ? Seen::Unknown : now.status.inactive ? Seen::Absent : Seen::Found;
        ReportUnconfirmed("the activation", active, "the volume is now active", "the volume is still inactive");
        return 0;
    }
    // The IOC status line is printed only for a definite refusal; an unconfirmed outcome prints
    // its own report instead.
    PrintLastIocStatus();
    PalPrintf("%s: ACTIVATE Volume %d Failed!\n", "QUILLARC", static_cast<int>(volumeId));
    return 0;
}

}  // namespace

// Expects exactly four arguments, with the volume id in argv[3]; any other count prints the
// ACTIVATE usage and returns 0.
int CmndActivate(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    if (argc != 4) {
        PrintUsage("ACTIVATE");
        return 0;
    }
    uint32_t volumeId = 0;
    if (!ParseVolumeIdArgument(argv[3], UsageOf("ACTIVATE"), &volumeId)) return 0;
    PalBlock<VolumeInfo> volume;
    // Resolution failure returns 0 with no further output from this function.
    if (!ResolveVolumeId(c, volumeId, " !", volume.get())) return 0;
    return Activate(c, *volume, volumeId);
}
