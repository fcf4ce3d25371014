// The guard every walk over the firmware's lists takes its objects through.
#include <gtest/gtest.h>

#include <cstdint>

#include "lib/api/ioc_facts.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"

namespace {

TEST(WalkGuard, RefusesAnObjectMetBeforeAndOneTooMany) {
    WalkGuard guard(3);
    EXPECT_EQ(guard.Take(0), kQvsOk);
    EXPECT_EQ(guard.Take(1), kQvsOk);
    EXPECT_EQ(guard.Take(0), kQvsFailed);        // a walk led back to its start
    EXPECT_EQ(guard.Take(0x10001), kQvsFailed);  // a handle is 16 bits: this is 1 again
    EXPECT_EQ(guard.Take(2), kQvsOk);
    EXPECT_EQ(guard.Take(3), kQvsFailed);  // more than the firmware holds
    EXPECT_EQ(guard.Taken(), 3u);
}

TEST(WalkGuard, EveryHandleOnceThenNoMore) {
    WalkGuard guard(WalkLimit(nullptr, 0, WalkOf::kDevices));
    for (uint32_t handle = 0; handle < 0xFFFF; ++handle) ASSERT_EQ(guard.Take(handle), kQvsOk) << handle;
    EXPECT_EQ(guard.Take(0xFFFF), kQvsFailed);
}

// The bound comes from IOC Facts where they state one; where they state
// none (zero, or Facts too short to hold it) the numbering is the bound.
TEST(WalkLimit, FromIocFactsOrTheNumbering) {
    uint8_t facts[kIocFactsSize] = {};
    wire::Put16(facts, facts::kMaxTargets, 1024);
    wire::Put16(facts, facts::kMaxEnclosures, 64);
    struct Case {
        WalkOf kind;
        uint32_t factsSize;
        uint32_t limit;
    };
    const Case cases[] = {
        {WalkOf::kDevices, sizeof facts, 1024},  {WalkOf::kEnclosures, sizeof facts, 64},
        {WalkOf::kVolumes, sizeof facts, 0xFF},     {WalkOf::kPhysDisks, sizeof facts, 0xFF},
        {WalkOf::kDevices, facts::kMaxTargets + 1, 0xFFFF},  // the field is cut off
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WalkLimit(facts, c.factsSize, c.kind), c.limit) << static_cast<int>(c.kind) << "/" << c.factsSize;
    }
    const uint8_t none[kIocFactsSize] = {};
    EXPECT_EQ(WalkLimit(none, sizeof none, WalkOf::kEnclosures), 0xFFFFu);
}

}  // namespace
