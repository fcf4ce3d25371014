/*
 * Tests the platform text helpers: ASCII-only case-insensitive whole-string comparison, bounded
 * formatting and copies that truncate but keep a terminator, zero padding by PalStrNCpy, format
 * arguments taken as data, null file handles, and close reporting a failed flush.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/pal.h"

namespace {

TEST(PalText, CaseInsensitiveComparisonIsWholeWordAndAsciiOnly) {
    EXPECT_TRUE(PalStrIEqual("YES", "yEs"));
    EXPECT_TRUE(PalStrIEqual("noprompt", "NOPROMPT"));
    EXPECT_FALSE(PalStrIEqual("YES", "YES "));
    EXPECT_FALSE(PalStrIEqual("Y", "YES"));
    EXPECT_FALSE(PalStrIEqual("bootencl", "altbootencl"));
    // Bytes above 0x7F are not case-folded.
    EXPECT_FALSE(PalStrIEqual("\xC4", "\xE4"));
    EXPECT_TRUE(PalStrEqual("DISPLAY", "DISPLAY"));
    EXPECT_FALSE(PalStrEqual("DISPLAY", "display"));
}

TEST(PalText, SprintfAndCopiesStayInsideTheBuffer) {
    char small[8];
    // The result is 7, the characters actually stored, not the 10 the whole text would need; a
    // null buffer yields 0.
    EXPECT_EQ(PalSprintf(small, sizeof small, "%s", "0123456789"), 7);
    EXPECT_EQ(std::string(small), "0123456");
    EXPECT_EQ(PalSprintf(nullptr, 16, "%d", 5), 0);

    char dest[6] = "ab";
    PalStrCat(dest, sizeof dest, "cdefgh");
    EXPECT_EQ(std::string(dest), "abcde");
    PalStrCpy(dest, sizeof dest, "0123456789");
    EXPECT_EQ(std::string(dest), "01234");

    char padded[6];
    PalMemSet(padded, 'x', sizeof padded);
    // The 2 characters are followed by 3 zeros to fill n = 5 bytes, and nothing is written past
    // them, so padded[5] keeps its 'x'.
    PalStrNCpy(padded, "ab", 5);
    EXPECT_EQ(std::string(padded, 5), std::string("ab\0\0\0", 5));
    EXPECT_EQ(padded[5], 'x');
}

TEST(PalText, DataWithPercentSignsIsNeverReinterpreted) {
    char line[32];
    PalSprintf(line, sizeof line, "Name : %s", "100%dd");
    EXPECT_EQ(std::string(line), "Name : 100%dd");
}

TEST(PalText, NullFileHandleWritesNothing) {
    EXPECT_EQ(PalFilePrintf(nullptr, "%s", "x"), 0);
    EXPECT_EQ(PalFileClose(nullptr), 1);
}

// What the stream still buffers is lost at the flush: closing says so.
TEST(PalText, AFileOnAFullDiskFailsToClose) {
    // /dev/full refuses every write, but the line sits in the stream's buffer until close flushes
    // it, so the failure shows only in PalFileClose returning 0.
    PalFile* full = PalFileOpen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    PalFilePrintf(full, "%s\n", "a line that never reaches the disk");
    EXPECT_EQ(PalFileClose(full), 0);
    PalFile* null = PalFileOpen("/dev/null", "w");
    ASSERT_NE(null, nullptr);
    PalFilePrintf(null, "%s\n", "a line");
    EXPECT_EQ(PalFileClose(null), 1);
}

}  // namespace
