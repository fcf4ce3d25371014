/*
 * Runs ParseEnclBay over whole and broken Encl:Bay texts and checks the return value, both outputs
 * and the single error line. The cases show numbers taking C prefixes, so 0x2 is 2 and 010 is 8. A
 * sign, an empty part or text after the bay makes the pair invalid. The outputs keep what was
 * parsed before the failure, as 2 and 5 for "2:5:1".
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/device_lists.h"

namespace {

struct EnclBayCase {
    std::string text;
    int valid;
    uint32_t encl;
    uint32_t bay;
};

void PrintTo(const EnclBayCase& c, std::ostream* os) { *os << '"' << c.text.substr(0, 20) << '"'; }

class ParseEnclBayTest : public ::testing::TestWithParam<EnclBayCase> {};

TEST_P(ParseEnclBayTest, AcceptsOnlyWholePairs) {
    const EnclBayCase& c = GetParam();
    // Both outputs start at 77, so every case shows that the parser overwrites them, even when it
    // fails.
    uint32_t encl = 77, bay = 77;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseEnclBay(nullptr, c.text.c_str(), kEnclBayForm, &encl, &bay), c.valid);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(encl, c.encl);
    EXPECT_EQ(bay, c.bay);
    if (c.valid) {
        EXPECT_EQ(printed, "");
    } else {
        EXPECT_EQ(printed, "QUILLARC: Invalid Encl:Bay value specified for disk : \"" + c.text + "\"!\n");
    }
}

// 255 leading zeros still parse as 0, while 300 zeros followed by 1 are refused with both outputs
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseEnclBayTest,
    ::testing::Values(EnclBayCase{"2:5", 1, 2, 5}, EnclBayCase{"0:0", 1, 0, 0}, EnclBayCase{"0x2:010", 1, 2, 8},
                      EnclBayCase{"65537:3", 1, 65537, 3}, EnclBayCase{"00:03", 1, 0, 3},
                      EnclBayCase{"2:", 0, 2, 0}, EnclBayCase{":5", 0, 0, 0}, EnclBayCase{"2:5:1", 0, 2, 5},
                      EnclBayCase{"2-5", 0, 0, 0}, EnclBayCase{"1", 0, 0, 0}, EnclBayCase{"1:x", 0, 1, 0},
                      EnclBayCase{"+0:1", 0, 0, 1}, EnclBayCase{"1:+0", 0, 1, 0},
                      EnclBayCase{std::string(300, '0') + "1:4", 0, 0, 0},
                      EnclBayCase{std::string(255, '0') + ":4", 1, 0, 4}));

// A form other than kEnclBayForm is refused before the text is read, and both outputs are set to
// 0.
TEST(ParseEnclBay, OnlyTheEnclosureBayFormIsSupported) {
    uint32_t encl = 9, bay = 9;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ParseEnclBay(nullptr, "1:2", 2, &encl, &bay), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QUILLARC: Only Enclosure:Bay option type supported\n");
    EXPECT_EQ(encl, 0u);
    EXPECT_EQ(bay, 0u);
}

}  // namespace
