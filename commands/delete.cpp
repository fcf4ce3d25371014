#include "commands/delete.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/confirm.h"
#include "commands/controller.h"
#include "commands/in_use_guard.h"
#include "commands/run_options.h"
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

void DebugFailure(const char* what, QvsLib2Status status) {
    PalDebugPrintf(3, "%s: failure getting RAID Volume %s; QVSLIB Status = %#010x \n", "QUILLARC", what, status);
    DebugLastIocStatus(3);
}

// 258 marks an index whose volume page has gone; the walks skip it.
QvsLib2Status FetchVolume(Controller* c, uint32_t index, VolumeInfo& volume) {
    uint32_t size = sizeof volume;
    return QvsLib2GetVolumeInfo(nullptr, index, &c->adapter.adapterKey, 1, &volume, &size);
}

bool DeleteOne(const VolumeInfo& volume) {
    const QvsLib2Status status = QvsLib2DeleteVolume(&volume.volumeKey, ZeroFirstBlock(volume.volumeType));
    if (status == kQvsOk) return true;
    PalDebugPrintf(3, "%s: failure deleting RAID Volume; VolumeID = %d; QVSLIB Status = %#010x \n", "QUILLARC",
                   static_cast<int>(volume.target), status);
    PrintLastIocStatus();
    return false;
}

// Deletes from the front of the list: the volumes after a deleted one move
// down, so the same index is fetched again, at most once per volume counted.
bool DeleteAllVolumes(Controller* c) {
    const uint32_t* adapterKey = &c->adapter.adapterKey;
    uint32_t count = 0;
    QvsLib2Status status = QvsLib2GetVolumeCount(adapterKey, &count);
    if (status != kQvsOk) {
        DebugFailure("count", status);
        return false;
    }
    PalPrintf("Please wait, may take up to a minute...\n");
    VolumeInfo volume{};
    for (uint32_t index = 0, attempt = 0; attempt < count; ++attempt) {
        status = FetchVolume(c, index, volume);
        if (status == kQvsConfigNoSuchPage) {
            ++index;
            continue;
        }
        if (status != kQvsOk) {
            DebugFailure("Info", status);
            return false;
        }
        if (!DeleteOne(volume)) return false;
        // A count that cannot be read leaves the walk to find out.
        uint32_t left = 0;
        if (QvsLib2GetVolumeCount(adapterKey, &left) == kQvsOk && left == 0) return true;
    }
    return true;
}

int DeletionOutcome(bool deleted) {
    PalPrintf(deleted ? "%s: Volume deleted successfully.\n" : "%s: Volume deletion failed.\n", "QUILLARC");
    return deleted ? 1 : 0;
}

// The hot spares a deletion would release, as the library decides it for the
// real one; a count it cannot make is left out of the description.
bool SparesReleased(const uint32_t* key, uint32_t* released) {
    const QvsLib2Status status = QvsLib2CountHotSparesReleased(key, released);
    if (status == kQvsOk) return true;
    PalDebugPrintf(3, "%s: failure checking the hot spares; QVSLIB Status = %#010x \n", "QUILLARC", status);
    return false;
}

// What DELETE would remove: every volume by its ID, and the hot spares.
int ReportDryRunDeleteAll(Controller* c) {
    uint32_t count = 0, spares = 0;
    const QvsLib2Status status = QvsLib2GetVolumeCount(&c->adapter.adapterKey, &count);
    if (status != kQvsOk) {
        DebugFailure("count", status);
        return DeletionOutcome(false);
    }
    if (!SparesReleased(&c->adapter.adapterKey, &spares)) spares = 0;
    char what[512];
    int used = PalSprintf(what, sizeof what, "%s", count == 0 ? "no volume" : "volume");
    VolumeInfo volume{};
    for (uint32_t index = 0, listed = 0; index < count; ++index) {
        if (FetchVolume(c, index, volume) != kQvsOk) continue;
        used += PalSprintf(what + used, sizeof what - static_cast<size_t>(used), "%s %u", listed++ ? "," : "",
                           static_cast<unsigned>(volume.devHandle));
        if (static_cast<size_t>(used) >= sizeof what - 16) break;
    }
    PalSprintf(what + used, sizeof what - static_cast<size_t>(used), " and %u hot spare(s) would be deleted",
               static_cast<unsigned>(spares));
    return ReportDryRun(what);
}

// What DELETEVOLUME would remove: the volume, and the hot spares that would
// then protect no volume left.
int ReportDryRunDeleteOne(Controller* c, const VolumeInfo& volume) {
    uint32_t released = 0, spares = 0;
    const bool counted = SparesReleased(&volume.volumeKey, &released);
    if (QvsLib2GetHotSpareCount(&c->adapter.adapterKey, &spares) != kQvsOk) spares = 0;
    const unsigned id = volume.devHandle;
    char what[128];
    if (!counted) {
        PalSprintf(what, sizeof what, "volume %u would be deleted; which hot spares would go could not be read", id);
    } else if (released != 0) {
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
    const QvsLib2Status counted = QvsLib2GetVolumeCount(&c->adapter.adapterKey, &count);
    if (counted != kQvsOk) {
        DebugFailure("count", counted);
        PalPrintf("%s: Couldn't remove existing RAID volume!\n", "QUILLARC");
        return DeletionOutcome(false);
    }
    if (!IsDryRun()) PalPrintf("Please wait, may take up to a minute...\n");
    VolumeInfo volume{};
    bool found = false;
    QvsLib2Status unread = kQvsOk;
    for (uint32_t index = 0; index < count && !found; ++index) {
        const QvsLib2Status status = FetchVolume(c, index, volume);
        if (status == kQvsConfigNoSuchPage) continue;
        if (status != kQvsOk) {
            unread = status;
            break;
        }
        found = volume.devHandle == volumeId;
    }
    // A volume that could not be looked at may well be the one asked for.
    if (!found && unread != kQvsOk) {
        PalPrintf("%s: failure getting RAID Volume Info; QVSLIB Status = %#010x \n", "QUILLARC", unread);
        PrintLastIocStatus();
        PalPrintf("%s: Couldn't remove existing RAID volume!\n", "QUILLARC");
        return DeletionOutcome(false);
    }
    if (!found) {
        PalPrintf("%s: There is no RAID volume on the controller with Volume ID = %d !\n", "QUILLARC",
                  static_cast<int>(volumeId));
        return DeletionOutcome(false);
    }
    if (IsDryRun()) return ReportDryRunDeleteOne(c, volume);
    if (!DeleteOne(volume)) {
        PalPrintf("%s: Couldn't remove existing RAID volume!\n", "QUILLARC");
        return DeletionOutcome(false);
    }
    return DeletionOutcome(true);
}
