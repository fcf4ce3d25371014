/*
 * STATUS reads the volume count, walks the volumes in index order, and prints each one's ID,
 * operation and state, plus progress while an operation runs. After the first volume that cannot
 * be read or shown, the rest are still read but not shown, and the command returns 0. A controller
 * with no volumes counts as success.
 */
#include "commands/status.h"

#include "commands/background_op.h"
#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/controller.h"
#include "commands/report.h"
#include "commands/object_walk.h"
#include "lib/api/qvslib2.h"
#include "platform/common/profile_traits.h"
#include "platform/pal.h"

namespace {

// "Current operation", in the order of BackgroundOp.
const char* const kOperationTexts[] = {"Synchronize\n", "Consistency Check\n", "Online Capacity Expansion\n",
                                       "Background Init\n", "None\n"};
// An operation indexes this table directly when Current operation is printed, so the assert keeps
// one text for each enum value.
static_assert(sizeof kOperationTexts / sizeof kOperationTexts[0] == kBackgroundOpCount, "one text per operation");

const char* StateWord(uint32_t state) {
    static const char* const kWords[] = {"Missing\n", "Failed\n", "Initializing\n",
                                         "Online\n",  "Degraded\n", "Optimal\n"};
    // A state past the end of the table prints Unknown instead of reading beyond it. For example,
    // state 5 is Optimal and state 6 is Unknown.
    return state < sizeof kWords / sizeof kWords[0] ? kWords[state] : "Unknown\n";
}

void PrintProgress(uint64_t total, uint64_t remaining) {
    PalPrintf("  Volume size (in sectors)                : %lld\n", static_cast<long long>(total));
    PalPrintf("  Number of remaining sectors             : %lld\n", static_cast<long long>(remaining));
    // The profile chooses between whole percents, from dividing the done sectors by one hundredth
    // of the total, and two decimals from a floating-point ratio.
    if constexpr (profile::kTraits.integerPercent) {
        // For example, total 1000 and remaining 250 give hundredth 10 and done 750, so 75% is
        // printed. A total below 100 makes hundredth 0, and 0 is printed instead of dividing by
        // zero.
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
    const BackgroundOp operation = CurrentBackgroundOp(s);
    PalPrintf("IR Volume %d\n", static_cast<int>(index + 1));
    PalPrintf("  Volume ID                               : %d\n", v.devHandle);
    // Called only when the controller supports PI, and with no report file passed.
    if (c->piSupported) ReportPiLines(c, &v.volumeKey, nullptr);
    PalPrintf("  Current operation                       : %s", kOperationTexts[static_cast<int>(operation)]);
    PalPrintf("  Volume status                           : %s", s.enabled ? "Enabled\n" : "Disabled\n");
    PalPrintf("  Volume state                            : %s%s", s.inactive ? "Inactive, " : "",
              StateWord(s.volumeState));
    if (v.wwid != 0) {
        PalPrintf("  Volume wwid                             : %016llx\n", static_cast<unsigned long long>(v.wwid));
    }
    PalPrintf("  Physical disk I/Os                      : %s", s.quiesced ? "Quiesced\n" : "Not quiesced\n");
    // With no operation running there is no progress to print, so the volume counts as shown.
    if (operation == BackgroundOp::None) return true;
    if (s.totalBlocks != 0) {
        PrintProgress(s.totalBlocks, s.blocksRemaining);
        return true;
    }
    // A zero total with an operation running counts as bad data only for an enabled volume; a
    // disabled one is passed over without a message.
    if (!s.enabled) return true;
    PalPrintf("%s: bad indicator data received from controller! total blocks = %lld\n", "QUILLARC",
              static_cast<long long>(s.totalBlocks));
    return false;
}

}  // namespace

bool StatusArgumentsFit(uint32_t argc) {
    if (argc <= 3) return true;
    PalPrintf("%s: too many command arguments!\n", "QUILLARC");
    PrintUsage("STATUS");
    return false;
}

int CmndStatus(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    if (!StatusArgumentsFit(argc)) return 0;
    uint32_t count = 0;
    // Only the status of the count is kept. A failure returns 0 with debug-level output only.
    const QvsLib2Status status = CountVolumes(&c->adapter.adapterKey, &count).status;
    if (status != kQvsOk) {
        PalDebugPrintf(3, "%s: failure getting Raid Volume count; QVSLIB Status = %#010x \n", "QUILLARC", status);
        DebugLastIocStatus(3);
        return 0;
    }
    // Having no volumes is not an error, so the command still returns 1.
    if (count == 0) {
        PalPrintf("%s: there are no IR volumes on the controller!\n", "QUILLARC");
        return 1;
    }
    PalPrintf("Background command progress status for controller %s...\n", argv[1]);
    // Once a volume could not be read or shown, the others are still read,
    // for the diagnostics, but no longer shown.
    bool ok = true;
    ForEachVolume(&c->adapter.adapterKey, count, [&](const VolumeStep& step) {
        if (step.record == nullptr) {
            // A volume that could not be read is said so: the report ends
            // at it, and the closing line alone would not say why.
            PalPrintf("%s(%d): failure getting Raid Volume Info for Volume Index=%d; QVSLIB Status = %#010x \n",
                      "QUILLARC", static_cast<int>(step.index), static_cast<int>(step.index), step.status);
            DebugLastIocStatus(3);
            ok = false;
        } else if (ok) {
            ok = PrintVolume(c, step.index, *step.record);
        }
        return true;
    });
    return ok ? 1 : 0;
}
