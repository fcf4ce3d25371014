/*
 * Tests PalReadLine on standard input: a line longer than the buffer comes back in pieces, "\n"
 * and "\r\n" endings are removed, and end of input gives empty text in the caller's buffer.
 * StdinFromText writes the text to a temporary file and reopens stdin on it with freopen.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/pal.h"

namespace {

// Points standard input at a file holding the given text for one test.
class StdinFromText {
public:
    explicit StdinFromText(const std::string& text) {
        char path[] = "/tmp/quillarc-stdin-XXXXXX";
        const int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
        path_ = path;
        EXPECT_NE(freopen(path_.c_str(), "r", stdin), nullptr);
    }
    ~StdinFromText() { unlink(path_.c_str()); }

private:
    std::string path_;
};

// An 80-byte buffer holds 79 characters plus the terminator, so the first read stops after the a's
// and the next returns the 21 b's.
TEST(PalReadLine, LongAnswerLeavesItsRestForTheNextRead) {
    const std::string first(79, 'a');
    const std::string rest = std::string(21, 'b');
    StdinFromText input(first + rest + "\nYES\n");
    char buffer[80];
    EXPECT_EQ(std::string(PalReadLine(buffer, sizeof buffer)), first);
    EXPECT_EQ(std::string(PalReadLine(buffer, sizeof buffer)), rest);
    EXPECT_EQ(std::string(PalReadLine(buffer, sizeof buffer)), "YES");
    EXPECT_EQ(std::string(PalReadLine(buffer, sizeof buffer)), "");
}

TEST(PalReadLine, StripsLineEndsAndGivesEmptyTextAtEndOfInput) {
    StdinFromText input("yes\r\n\nNO");
    char buffer[80];
    EXPECT_EQ(std::string(PalReadLine(buffer, sizeof buffer)), "yes");
    EXPECT_EQ(std::string(PalReadLine(buffer, sizeof buffer)), "");
    EXPECT_EQ(std::string(PalReadLine(buffer, sizeof buffer)), "NO");
    // Setting buffer[0] first shows that the end-of-input read still writes the terminator and
    // returns the buffer itself.
    buffer[0] = 'x';
    EXPECT_EQ(PalReadLine(buffer, sizeof buffer), buffer);
    EXPECT_EQ(std::string(buffer), "");
}

}  // namespace
