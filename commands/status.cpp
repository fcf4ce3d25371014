#include "commands/status.h"

#include "commands/controller.h"
#include "commands/report.h"
#include "lib/api/qvslib2.h"
#include "platform/common/profile_traits.h"
#include "platform/pal.h"

namespace {

const char* CurrentOperation(const VolumeStatus& s) {
    if (s.resyncInProgress) return "Synchronize\n";
    if (s.consistencyCheckInProgress) return "Consistency Check\n";
    if (s.capacityExpansionInProgress) return "Online Capacity Expansion\n";
    if (s.backgroundInitInProgress) return "Background Init\n";
    return "None\n";
}

bool OperationRuns(const VolumeStatus& s) {
    return s.resyncInProgress || s.consistencyCheckInProgress || s.capacityExpansionInProgress ||
           s.backgroundInitInProgress;
}

const char* StateWord(uint32_t state) {
    static const char* const kWords[] = {"Missing\n", "Failed\n", "Initializing\n",
                                         "Online\n",  "Degraded\n", "Optimal\n"};
    return state < sizeof kWords / sizeof kWords[0] ? kWords[state] : "Unknown\n";
}

void PrintProgress(uint64_t total, uint64_t remaining) {
    PalPrintf("  Volume size (in sectors)                : %lld\n", static_cast<long long>(total));
    PalPrintf("  Number of remaining sectors             : %lld\n", static_cast<long long>(remaining));
    if constexpr (profile::kTraits.integerPercent) {
        const uint64_t hundredth = total / 100;
        PalPrintf("  Percentage complete                     : %2d%%\n",
                  hundredth ? static_cast<int>((total - remaining) / hundredth) : 0);
    } else {
        const double done = static_cast<double>(static_cast<long long>(total) - static_cast<long long>(remaining));
        PalPrintf("  Percentage complete                     : %.2f%%\n",
                  done / static_cast<double>(static_cast<long long>(total)) * 100.0);
    }
}

// Prints one volume; false when its indicator data cannot be right.
bool PrintVolume(Controller* c, uint32_t index, const VolumeInfo& v) {
    const VolumeStatus& s = v.status;
    PalPrintf("IR Volume %d\n", static_cast<int>(index + 1));
    PalPrintf("  Volume ID                               : %d\n", v.devHandle);
    if (c->piSupported) ReportPiLines(c, &v.volumeKey, nullptr);
    PalPrintf("  Current operation                       : %s", CurrentOperation(s));
    PalPrintf("  Volume status                           : %s", s.enabled ? "Enabled\n" : "Disabled\n");
    PalPrintf("  Volume state                            : %s%s", s.inactive ? "Inactive, " : "",
              StateWord(s.volumeState));
    if (v.wwid != 0) {
        PalPrintf("  Volume wwid                             : %016llx\n", static_cast<unsigned long long>(v.wwid));
    }
    PalPrintf("  Physical disk I/Os                      : %s", s.quiesced ? "Quiesced\n" : "Not quiesced\n");
    if (!OperationRuns(s)) return true;
    if (s.totalBlocks != 0) {
        PrintProgress(s.totalBlocks, s.blocksRemaining);
        return true;
    }
    if (!s.enabled) return true;
    PalPrintf("%s: bad indicator data received from controller! total blocks = %lld\n", "QUILLARC",
              static_cast<long long>(s.totalBlocks));
    return false;
}

void DebugLastStatus() {
    QvsLib2LastStatus last{};
    QvsLib2GetLastStatus(&last);
    PalDebugPrintf(3, "%s: IocStatus = %x IocLogInfo = %x\n", "QUILLARC", last.iocStatus, last.iocLogInfo);
}

}  // namespace

int CmndStatus(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    if (argc > 3) {
        PalPrintf("%s: too many command arguments!\n", "QUILLARC");
        PalPrintf("%s", "  quillarc <controller #> STATUS\n    where <controller #> is:\n      Number between 0 and 255\n");
        return 0;
    }
    uint32_t count = 0;
    const QvsLib2Status status = QvsLib2GetVolumeCount(&c->adapter.adapterKey, &count);
    if (status != kQvsOk) {
        PalDebugPrintf(3, "%s: failure getting Raid Volume count; QVSLIB Status = %#010x \n", "QUILLARC", status);
        DebugLastStatus();
        return 0;
    }
    if (count == 0) {
        PalPrintf("%s: there are no IR volumes on the controller!\n", "QUILLARC");
        return 1;
    }
    PalPrintf("Background command progress status for controller %s...\n", argv[1]);
    auto* volume = static_cast<VolumeInfo*>(PalMalloc(sizeof(VolumeInfo)));
    if (volume == nullptr) return 0;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = sizeof(VolumeInfo);
        const QvsLib2Status fetched = QvsLib2GetVolumeInfo(nullptr, i, &c->adapter.adapterKey, 1, volume, &size);
        if (fetched != kQvsOk) {
            PalDebugPrintf(3, "%s(%d): failure getting Raid Volume Info for Volume Index=%d; QVSLIB Status = %#010x \n",
                           "QUILLARC", static_cast<int>(i), static_cast<int>(i), fetched);
            DebugLastStatus();
            ok = false;
            continue;
        }
        if (ok) ok = PrintVolume(c, i, *volume);
    }
    PalFree(volume);
    return ok ? 1 : 0;
}
