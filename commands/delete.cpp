#include "commands/delete.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/confirm.h"
#include "commands/controller.h"
#include "commands/in_use_guard.h"
#include "commands/run_options.h"
#include "commands/unconfirmed.h"
#include "commands/volume_id.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"
#include "platform/pal.h"

namespace {

constexpr uint32_t kVolumeIdArg = 3;

// Striped layouts lose their data anyway, so the firmware may clear the
// members' first block; a mirror's members still hold a whole copy of the
// data and keep it. A type this table does not know keeps its data too.
uint32_t ZeroFirstBlock(uint32_t volumeType) {
    switch (volumeType) {
        case page::vol0::kTypeRaid0:
        case page::vol0::kTypeRaid1E:
        case page::vol0::kTypeRaid10: return 1;
        default: return 0;
    }
}

// After a deletion whose answer could not be had: the volume read again,
// and what that says. True when the volume is gone.
bool ReportUnconfirmedDeletion(Controller* c, uint32_t id) {
    VolumeInfo again{};
    WalkResult unread;
    const Seen present = FindVolume(&c->adapter.adapterKey, id, &again, &unread);
    const Seen gone = present == Seen::Found ? Seen::Absent : present == Seen::Absent ? Seen::Found : Seen::Unknown;
    char request[48];
    PalSprintf(request, sizeof request, "the deletion of volume %d", static_cast<int>(id));
    ReportUnconfirmed(request, gone, "the volume is now gone", "the volume is still there");
    return gone == Seen::Found;
}

enum class Deleted { Yes, No, Unconfirmed };

// One deletion and what can be said of it. Deleted::Yes also when only the
// hot spares it leaves behind could not all be released, which it says.
Deleted DeleteOne(Controller* c, const VolumeInfo& volume) {
    const QvsLib2Status status = QvsLib2DeleteVolume(&volume.volumeKey, ZeroFirstBlock(volume.volumeType));
    if (status == kQvsOk) return Deleted::Yes;
    PalDebugPrintf(3, "%s: failure deleting RAID Volume; VolumeID = %d; QVSLIB Status = %#010x \n", "QUILLARC",
                   static_cast<int>(volume.target), status);
    if (status == kQvsVolumeDeletedSparesKept) {
        PrintLastIocStatus();
        PalPrintf("%s: Volume %d was deleted, but the release of the hot spare(s) it left without a volume to protect "
                  "stopped after a failed request.\n",
                  "QUILLARC", static_cast<int>(volume.devHandle));
        return Deleted::Unconfirmed;
    }
    if (QvsLib2OutcomeUnknown(status)) {
        return ReportUnconfirmedDeletion(c, volume.devHandle) ? Deleted::Unconfirmed : Deleted::No;
    }
    PrintLastIocStatus();
    return Deleted::No;
}

// What a DELETE that stopped part way leaves: the volumes it deleted, and
// the ones a fresh look still finds (or that it could not look).
void ReportPartialDeletion(Controller* c, const uint32_t* deleted, uint32_t deletedCount) {
    char made[96] = "";
    int used = 0;
    for (uint32_t i = 0; i < deletedCount && static_cast<size_t>(used) < sizeof made - 12; ++i)
        used += PalSprintf(made + used, sizeof made - static_cast<size_t>(used), "%s %u", i ? "," : "",
                           static_cast<unsigned>(deleted[i]));
    char left[96] = "";
    used = 0;
    uint32_t count = 0, remaining = 0;
    WalkResult walked = CountVolumes(&c->adapter.adapterKey, &count);
    if (walked.Complete()) {
        walked = ForEachVolume(&c->adapter.adapterKey, count, [&](const VolumeStep& step) {
            if (step.record == nullptr || static_cast<size_t>(used) >= sizeof left - 12) return true;
            used += PalSprintf(left + used, sizeof left - static_cast<size_t>(used), "%s %u", remaining++ ? "," : "",
                               static_cast<unsigned>(step.record->devHandle));
            return true;
        });
    }
    if (!walked.Complete()) {
        PalPrintf("%s: DELETE stopped after deleting volume(s)%s; which volumes are left could not be read.\n",
                  "QUILLARC", made);
    } else if (remaining != 0) {
        PalPrintf("%s: DELETE stopped after deleting volume(s)%s; volume(s)%s were not deleted.\n", "QUILLARC", made,
                  left);
    } else {
        PalPrintf("%s: DELETE stopped after deleting volume(s)%s; no volume is left.\n", "QUILLARC", made);
    }
}

constexpr uint32_t kMostVolumesNamed = 16;

// Deletes from the front of the list: the volumes after a deleted one move
// down, so the same index is fetched again, at most once per volume counted.
bool DeleteAllVolumes(Controller* c) {
    const uint32_t* adapterKey = &c->adapter.adapterKey;
    uint32_t count = 0;
    WalkResult result = CountVolumes(adapterKey, &count);
    if (!result.Complete()) {
        ReportUnread(result);
        return false;
    }
    PalPrintf("Please wait, may take up to a minute...\n");
    uint32_t deleted[kMostVolumesNamed];
    uint32_t deletedCount = 0;
    bool ok = true;
    VolumeInfo volume{};
    for (uint32_t index = 0, attempt = 0; attempt < count && ok; ++attempt) {
        const Seen seen = VolumeAt(adapterKey, index, &volume, &result);
        if (seen == Seen::Absent) {
            ++index;
            continue;
        }
        if (seen == Seen::Unknown) {
            ReportUnread(result);
            ok = false;
            break;
        }
        const Deleted outcome = DeleteOne(c, volume);
        if (outcome != Deleted::No && deletedCount < kMostVolumesNamed) deleted[deletedCount++] = volume.devHandle;
        if (outcome != Deleted::Yes) {
            ok = false;
            break;
        }
        // A count that cannot be read leaves the walk to find out.
        uint32_t left = 0;
        if (CountVolumes(adapterKey, &left).Complete() && left == 0) return true;
    }
    if (!ok && deletedCount != 0) ReportPartialDeletion(c, deleted, deletedCount);
    return ok;
}

int DeletionOutcome(bool deleted) {
    PalPrintf(deleted ? "%s: Volume deleted successfully.\n" : "%s: Volume deletion failed.\n", "QUILLARC");
    return deleted ? 1 : 0;
}

// The hot spares a deletion would release, as the library decides it for the
// real one; false after the line saying it could not be made.
bool SparesReleased(const uint32_t* key, uint32_t* released) {
    const QvsLib2Status status = QvsLib2CountHotSparesReleased(key, released);
    if (status == kQvsOk) return true;
    WalkResult unread;
    unread.Note(status, "the hot spares a deletion would release");
    ReportUnread(unread);
    return false;
}

// What DELETE would remove: every volume by its ID, and the hot spares.
int ReportDryRunDeleteAll(Controller* c) {
    uint32_t count = 0, spares = 0;
    WalkResult result = CountVolumes(&c->adapter.adapterKey, &count);
    char what[512];
    int used = PalSprintf(what, sizeof what, "%s", count == 0 ? "no volume" : "volume");
    uint32_t listed = 0;
    if (result.Complete()) {
        result = ForEachVolume(&c->adapter.adapterKey, count, [&](const VolumeStep& step) {
            if (step.record == nullptr) return true;
            used += PalSprintf(what + used, sizeof what - static_cast<size_t>(used), "%s %u", listed++ ? "," : "",
                               static_cast<unsigned>(step.record->devHandle));
            return static_cast<size_t>(used) < sizeof what - 16;
        });
    }
    if (!result.Complete()) {
        ReportUnread(result);
        return DeletionOutcome(false);
    }
    if (!SparesReleased(&c->adapter.adapterKey, &spares)) return DeletionOutcome(false);
    PalSprintf(what + used, sizeof what - static_cast<size_t>(used), " and %u hot spare(s) would be deleted",
               static_cast<unsigned>(spares));
    return ReportDryRun(what);
}

// What DELETEVOLUME would remove: the volume, and the hot spares that would
// then protect no volume left.
int ReportDryRunDeleteOne(Controller* c, const VolumeInfo& volume) {
    uint32_t released = 0, spares = 0;
    if (!SparesReleased(&volume.volumeKey, &released)) return DeletionOutcome(false);
    const WalkResult counted = ForEachHotSpare(&c->adapter.adapterKey, [&](const HotSpareStep&) {
        ++spares;
        return true;
    });
    if (!counted.Complete()) {
        ReportUnread(counted);
        return DeletionOutcome(false);
    }
    const unsigned id = volume.devHandle;
    char what[128];
    if (released != 0) {
        PalSprintf(what, sizeof what, "volume %u and %u hot spare(s) would be deleted", id, static_cast<unsigned>(released));
    } else if (spares != 0) {
        PalSprintf(what, sizeof what, "volume %u would be deleted, and the hot spare(s) kept for the volumes left", id);
    } else {
        PalSprintf(what, sizeof what, "volume %u would be deleted", id);
    }
    return ReportDryRun(what);
}

}  // namespace

int CmndDelete(Controller* c, uint32_t argc, char** argv, int noprompt) {
    (void)argv;
    // noprompt is already out of the count: any word left is a stray one.
    if (argc == 4 && !noprompt) {
        PalPrintf("%s: Invalid string passed as parameter.\n", "QUILLARC");
        return 0;
    }
    if (argc != 3) {
        PrintUsage("DELETE");
        return 0;
    }
    if (!MayChangeEveryVolume(c)) return 0;
    if (!noprompt) {
        if (!IsDryRun()) {
            if (RefusePromptInJsonMode()) return 0;
            PalPrintf("You are about to set defaults on a controller. This command will\n"
                      "also delete any existing IR volumes and any HotSpare drives.\n\n");
            if (!ConfirmDataLoss()) return 0;
        }
    }
    if (IsDryRun()) return ReportDryRunDeleteAll(c);
    const bool deleted = DeleteAllVolumes(c);
    if (!deleted) PalPrintf("%s: Couldn't remove existing IR volume!\n", "QUILLARC");
    return DeletionOutcome(deleted);
}

int CmndDeleteVolume(Controller* c, uint32_t argc, char** argv, int noprompt) {
    // noprompt is already out of the count; a word after the ID is not
    // passed over, since it may be a second volume the user meant to go.
    if (argc != 4) {
        PrintUsage("DELETEVOLUME");
        return 0;
    }
    // An ID that does not read is refused after the questions, as it always
    // was.
    uint32_t volumeId = 0;
    if (PalStrToNum(argv[kVolumeIdArg], &volumeId) && !MayChangeVolumeWithId(c, volumeId)) return 0;
    if (!noprompt && !IsDryRun()) {
        if (RefusePromptInJsonMode()) return 0;
        PalPrintf("You are about to delete an existing RAID Volume on a controller. This command\n"
                  "will delete the specified RAID volume and associated HotSpare drive(s).\n\n");
        if (!ConfirmDataLoss()) return 0;
    }
    if (!ParseVolumeIdArgument(argv[kVolumeIdArg], nullptr, &volumeId)) return 0;
    uint32_t count = 0;
    WalkResult result = CountVolumes(&c->adapter.adapterKey, &count);
    if (!result.Complete()) {
        ReportUnread(result);
        PalPrintf("%s: Couldn't remove existing RAID volume!\n", "QUILLARC");
        return DeletionOutcome(false);
    }
    if (!IsDryRun()) PalPrintf("Please wait, may take up to a minute...\n");
    VolumeInfo volume{};
    switch (FindVolume(&c->adapter.adapterKey, volumeId, &volume, &result)) {
        case Seen::Found: break;
        case Seen::Absent:
            PalPrintf("%s: There is no RAID volume on the controller with Volume ID = %d !\n", "QUILLARC",
                      static_cast<int>(volumeId));
            return DeletionOutcome(false);
        case Seen::Unknown:
            ReportUnread(result);
            PalPrintf("%s: Couldn't remove existing RAID volume!\n", "QUILLARC");
            return DeletionOutcome(false);
    }
    if (IsDryRun()) return ReportDryRunDeleteOne(c, volume);
    switch (DeleteOne(c, volume)) {
        case Deleted::Yes: return DeletionOutcome(true);
        // What happened is said; "failed" would not be true.
        case Deleted::Unconfirmed: return 0;
        case Deleted::No: break;
    }
    PalPrintf("%s: Couldn't remove existing RAID volume!\n", "QUILLARC");
    return DeletionOutcome(false);
}
