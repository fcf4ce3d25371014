// A program a test starts that never ends fails that test within its bound,
// naming the command line, instead of holding the whole suite until the
// test runner gives up on it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/run_program.h"

namespace {

using testsupport::RunProgram;

TEST(RunProgram, AProgramThatDoesNotEndIsKilledAndNamed) {
    const auto start = std::chrono::steady_clock::now();
    // One that keeps printing, one that is silent, and one that closed its
    // output but goes on.
    EXPECT_NONFATAL_FAILURE(RunProgram({"/bin/sh", "-c", "yes"}, "", {}, "", 1),
                            "killed after 1 s without an end: /bin/sh -c yes");
    EXPECT_NONFATAL_FAILURE(RunProgram({"/bin/sleep", "30"}, "", {}, "", 1),
                            "killed after 1 s without an end: /bin/sleep 30");
    EXPECT_NONFATAL_FAILURE(RunProgram({"/bin/sh", "-c", "exec >&- 2>&-; sleep 30"}, "", {}, "", 1),
                            "killed after 1 s without an end: /bin/sh -c 'exec >&- 2>&-; sleep 30'");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(RunProgram, TheChildGetsTheChangedEnvironmentAndDirectory) {
    setenv("QUILLARC_TEST_KEPT", "kept", 1);
    setenv("QUILLARC_TEST_GONE", "gone", 1);
    const auto r = RunProgram({"/bin/sh", "-c", "echo \"$QUILLARC_TEST_KEPT ${QUILLARC_TEST_GONE-unset} $QUILLARC_TEST_NEW $PWD\""},
                              "", {{"QUILLARC_TEST_GONE", "", true}, {"QUILLARC_TEST_NEW", "new"}}, "/tmp");
    EXPECT_EQ(r.out, "kept unset new /tmp\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_FALSE(r.timedOut);
}

}  // namespace
