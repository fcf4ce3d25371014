/*
 * Chooses the one background operation reported for a volume. A table of VolumeStatus member
 * pointers, in BackgroundOp order, is scanned, and the first nonzero flag wins.
 */
#include "commands/background_op.h"

namespace {

// The flag of each operation, in the order of BackgroundOp.
constexpr uint32_t VolumeStatus::*const kRunning[] = {
    &VolumeStatus::resyncInProgress,
    &VolumeStatus::consistencyCheckInProgress,
    &VolumeStatus::capacityExpansionInProgress,
    &VolumeStatus::backgroundInitInProgress,
};
// Ties the table's length to the enum, so a new BackgroundOp that lacks a flag stops the build.
static_assert(sizeof kRunning / sizeof kRunning[0] == static_cast<uint32_t>(BackgroundOp::None), "one flag per operation");

}  // namespace

BackgroundOp CurrentBackgroundOp(const VolumeStatus& status) {
    for (uint32_t op = 0; op < sizeof kRunning / sizeof kRunning[0]; ++op) {
        // Example: if a consistency check and a background init both run, ConsistencyCheck is
        // returned.
        if (status.*kRunning[op] != 0) return static_cast<BackgroundOp>(op);
    }
    return BackgroundOp::None;
}
