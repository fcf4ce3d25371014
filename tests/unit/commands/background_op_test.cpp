// Which background operation a volume's reports name when several run.
#include <gtest/gtest.h>

#include "commands/background_op.h"

namespace {

struct OpCase {
    bool resync, check, expansion, init;
    BackgroundOp named;
};

// The order, from the cases: resync first, then consistency check, then capacity expansion, then
// background init. For example, resync and init both set give Resync.
TEST(BackgroundOp, TheFirstRunningOneInOrderIsNamed) {
    const OpCase cases[] = {
        {false, false, false, false, BackgroundOp::None},
        {false, false, false, true, BackgroundOp::BackgroundInit},
        {false, false, true, true, BackgroundOp::CapacityExpansion},
        {false, true, true, true, BackgroundOp::ConsistencyCheck},
        {true, true, true, true, BackgroundOp::Resync},
        {true, false, false, true, BackgroundOp::Resync},
        {false, true, false, true, BackgroundOp::ConsistencyCheck},
    };
    for (const OpCase& c : cases) {
        // Value-initialized, so every flag not set below starts at zero.
        VolumeStatus status{};
        status.resyncInProgress = c.resync;
        status.consistencyCheckInProgress = c.check;
        status.capacityExpansionInProgress = c.expansion;
        status.backgroundInitInProgress = c.init;
        // Flags that are no operation never make one run.
        status.dataScrubInProgress = 1;
        status.resyncPending = 1;
        // The message prints the four flags as digits, such as 1001, to identify the failing case.
        EXPECT_EQ(CurrentBackgroundOp(status), c.named) << c.resync << c.check << c.expansion << c.init;
    }
}

}  // namespace
