/*
 * Checks PalStrToNum against a table: it returns 1 for accepted text and 0 otherwise, and writes
 * the value in both cases. Leading blanks and a sign are allowed, trailing characters reject the
 * text but keep the parsed prefix, negatives wrap modulo 2^32 and numbers too large give
 * 0xFFFFFFFF.
 */
#include <gtest/gtest.h>

#include "platform/pal.h"

namespace {

struct NumCase {
    const char* text;
    uint32_t value;
    int accepted;
};

void PrintTo(const NumCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class PalStrToNumTest : public ::testing::TestWithParam<NumCase> {};

TEST_P(PalStrToNumTest, ConvertsLikeA32BitStrtoulInBase0) {
    const NumCase& c = GetParam();
    // The preset value shows that rejected text overwrites it too: "08", read as octal, keeps only
    // its prefix 0.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(PalStrToNum(c.text, &value), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PalStrToNumTest,
    ::testing::Values(NumCase{"12", 12, 1}, NumCase{"0x1F", 31, 1}, NumCase{"0X1f", 31, 1},
                      NumCase{"017", 15, 1}, NumCase{"0", 0, 1}, NumCase{"", 0, 0},
                      NumCase{"12abc", 12, 0}, NumCase{" 7", 7, 1}, NumCase{"\t+7", 7, 1},
                      NumCase{"7 ", 7, 0}, NumCase{"255", 255, 1}, NumCase{"256", 256, 1},
                      NumCase{"1a", 1, 0}, NumCase{"08", 0, 0}, NumCase{"0x", 0, 0},
                      NumCase{"0xG", 0, 0}, NumCase{"-", 0, 0}, NumCase{"abc", 0, 0},
                      NumCase{"-1", 0xFFFFFFFFu, 1}, NumCase{"-5", 0xFFFFFFFBu, 1},
                      NumCase{"4294967295", 0xFFFFFFFFu, 1}, NumCase{"4294967296", 0xFFFFFFFFu, 1},
                      NumCase{"0x123456789", 0xFFFFFFFFu, 1}, NumCase{"-4294967296", 0xFFFFFFFFu, 1},
                      NumCase{"99999999999999999999999", 0xFFFFFFFFu, 1}));

}  // namespace
