/*
 * Tests the platform helpers that read small files, list folders, read symbolic links and try
 * exclusive opens, each against a fresh scratch folder under /tmp. SetUp makes a file "dev"
 * holding "8:2\n", a link "host4" whose relative target need not exist, and an empty folder
 * "holders". TearDown removes those entries before the folder itself, since rmdir fails on a
 * folder that is not empty.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/pal.h"

namespace {

// A scratch folder with a file, a link and a subfolder, removed afterwards.
class OsViewFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
        char path[] = "/tmp/quillarc-osview-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        dir_ = path;
        std::ofstream(dir_ + "/dev") << "8:2\n";
        ASSERT_EQ(symlink("../../devices/pci0000:00/0000:03:00.0/host4/scsi_host/host4", (dir_ + "/host4").c_str()), 0);
        ASSERT_EQ(mkdir((dir_ + "/holders").c_str(), 0700), 0);
    }
    void TearDown() override {
        unlink((dir_ + "/dev").c_str());
        unlink((dir_ + "/host4").c_str());
        rmdir((dir_ + "/holders").c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_;
};

// length starts at 99 to show each call sets it: 4 for the whole file, 2 when a 3-byte buffer
// keeps "8:" and its terminator, and 0 with an emptied buffer for a missing file.
TEST_F(OsViewFolder, ReadsWholeFilesAndCutsAtTheBuffer) {
    char buffer[16];
    uint32_t length = 99;
    ASSERT_TRUE(PalReadSmallFile((dir_ + "/dev").c_str(), buffer, sizeof buffer, &length));
    EXPECT_EQ(std::string(buffer), "8:2\n");
    EXPECT_EQ(length, 4u);

    char small[3];
    ASSERT_TRUE(PalReadSmallFile((dir_ + "/dev").c_str(), small, sizeof small, &length));
    EXPECT_EQ(std::string(small), "8:");
    EXPECT_EQ(length, 2u);

    EXPECT_FALSE(PalReadSmallFile((dir_ + "/missing").c_str(), buffer, sizeof buffer, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(std::string(buffer), "");
}

bool Collect(const char* name, void* context) {
    auto* names = static_cast<std::vector<std::string>*>(context);
    names->push_back(name);
    // Returning false tells PalListDirectory to stop; here that happens once two names are held.
    return names->size() < 2;
}

TEST_F(OsViewFolder, ListsEntriesWithoutDotsAndStopsWhenAsked) {
    std::vector<std::string> names;
    ASSERT_TRUE(PalListDirectory((dir_ + "/holders").c_str(), Collect, &names));
    EXPECT_TRUE(names.empty());
    ASSERT_TRUE(PalListDirectory(dir_.c_str(), Collect, &names));
    EXPECT_EQ(names.size(), 2u);  // three entries, the visitor stops after two
    // The order of entries is not fixed, so only membership is checked.
    for (const std::string& name : names) EXPECT_TRUE(name == "dev" || name == "host4" || name == "holders") << name;
    EXPECT_FALSE(PalListDirectory((dir_ + "/missing").c_str(), Collect, &names));
}

TEST_F(OsViewFolder, ReadsLinksWholeOrNotAtAll) {
    const std::string target = "../../devices/pci0000:00/0000:03:00.0/host4/scsi_host/host4";
    char buffer[128];
    EXPECT_EQ(PalReadLink((dir_ + "/host4").c_str(), buffer, sizeof buffer), static_cast<int>(target.size()));
    EXPECT_EQ(std::string(buffer), target);
    // A target one byte too long for the buffer would name another file.
    std::vector<char> tight(target.size());
    // A buffer exactly the target's length leaves no room for the terminator, so the read fails
    // with -1 and an empty buffer; a plain file is no link and also gives -1.
    EXPECT_EQ(PalReadLink((dir_ + "/host4").c_str(), tight.data(), static_cast<uint32_t>(tight.size())), -1);
    EXPECT_EQ(tight[0], '\0');
    EXPECT_EQ(PalReadLink((dir_ + "/dev").c_str(), buffer, sizeof buffer), -1);
}

TEST_F(OsViewFolder, ExclusiveOpenTellsFreeFromUnknown) {
    EXPECT_EQ(PalTryExclusiveOpen((dir_ + "/dev").c_str()), PalExclusive::Free);
    EXPECT_EQ(PalTryExclusiveOpen((dir_ + "/missing").c_str()), PalExclusive::Unknown);
}

}  // namespace
