/*
 * Checks how InitDebugSettings sets the global DebugLevel from QUILLARC_DEBUG and
 * QUILLARC_DEBUG_LEVEL, and that PalDebugPrintf drops lines above that level. In the cases, only a
 * case-insensitive "on" enables output. The result is then 1 unless the level parses as zero, as
 * "0" and "0x0" do, so "4", "abc" and "" all give 1.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "frontend/entry.h"
#include "platform/pal.h"

namespace {

struct DebugCase {
    const char* debug;  // null: unset
    const char* level;  // null: unset
    uint32_t expected;
};

void PrintTo(const DebugCase& c, std::ostream* os) {
    *os << (c.debug ? c.debug : "(unset)") << '/' << (c.level ? c.level : "(unset)");
}

class DebugSettingsTest : public ::testing::TestWithParam<DebugCase> {};

TEST_P(DebugSettingsTest, ThresholdIsZeroOrOne) {
    const DebugCase& c = GetParam();
    if (c.debug) setenv("QUILLARC_DEBUG", c.debug, 1); else unsetenv("QUILLARC_DEBUG");
    if (c.level) setenv("QUILLARC_DEBUG_LEVEL", c.level, 1); else unsetenv("QUILLARC_DEBUG_LEVEL");
    // Cleared first so that a value left by an earlier case cannot pass for this one's result.
    DebugLevel = 0;
    InitDebugSettings();
    EXPECT_EQ(DebugLevel, c.expected) << (c.debug ? c.debug : "(unset)") << " / "
                                      << (c.level ? c.level : "(unset)");
    // Both variables and the level are cleared again so later tests in the same process start
    // unset.
    unsetenv("QUILLARC_DEBUG");
    unsetenv("QUILLARC_DEBUG_LEVEL");
    DebugLevel = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugSettingsTest,
                         ::testing::Values(DebugCase{nullptr, nullptr, 0}, DebugCase{nullptr, "1", 0},
                                           DebugCase{"off", "1", 0}, DebugCase{"onn", nullptr, 0},
                                           DebugCase{"on", nullptr, 1}, DebugCase{"ON", "4", 1},
                                           DebugCase{"On", "0", 0}, DebugCase{"on", "abc", 1},
                                           DebugCase{"on", "", 1}, DebugCase{"on", "0x0", 0}));

TEST(DebugOutput, LevelAboveThresholdWritesNothing) {
    DebugLevel = 1;
    testing::internal::CaptureStdout();
    PalDebugPrintf(2, "hidden %d\n", 2);
    PalDebugPrintf(1, "shown %d\n", 1);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown 1\n");
    DebugLevel = 0;
}

}  // namespace
