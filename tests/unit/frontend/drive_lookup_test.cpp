// Finding drives by Encl:Bay on the default machine of the emulated
// controller: members on 2:0-2:1 (enabled volume) and 2:14-2:15 (inactive
// one), a hot spare on 2:2, free drives on 2:3-2:13, the enclosure's
// processor at 2:16.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/controller.h"
#include "commands/device_lists.h"
#include "emu/emu.h"
#include "emu/interpose/interpose.h"
#include "lib/api/qvslib2.h"

namespace {

class DriveLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        emu::InstallEmulator(std::shared_ptr<emu::Emulator>(emu::Emulator::FromDefaultTopology()));
        ASSERT_EQ(QvsLib2Init(), kQvsOk);
        testing::internal::CaptureStdout();
        ASSERT_EQ(OpenController(0, &controller_), 1);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        ReleaseDeviceLists();
        CloseController(controller_);
        emu::InstallEmulator(nullptr);
    }
    // Whether a lookup found the drive, and what it printed.
    template <typename Record>
    std::pair<int, std::string> Find(int (*lookup)(Controller*, const char*, Record*), const char* text,
                                     Record* out = nullptr) {
        Record scratch{};
        testing::internal::CaptureStdout();
        const int found = lookup(controller_, text, out != nullptr ? out : &scratch);
        return {found, testing::internal::GetCapturedStdout()};
    }
    Controller* controller_ = nullptr;
};

TEST_F(DriveLookupTest, DevicesAreFoundByTheirLowSixteenBits) {
    DeviceInfo d{};
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:3", &d), std::make_pair(1, std::string()));
    EXPECT_EQ(d.identity.slot, 3);
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "65538:3", &d).first, 1);
    EXPECT_EQ(d.identity.slot, 3);
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "0x2:013", &d).first, 1);  // octal 13 is 11: the 4K drive
    EXPECT_EQ(d.identity.blockLength, 4096u);
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:13", &d).first, 1);  // zoned drives count as disks
}

TEST_F(DriveLookupTest, OnlyDisksOfTheRightListAreFound) {
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:16"), std::make_pair(0, std::string()));  // enclosure processor
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:0").first, 0);   // a member
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, "2:0").first, 1);
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, "2:1").first, 1);
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, "2:14").first, 0);  // its volume is not enabled
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, "2:3").first, 0);
    HotSpareInfo spare{};
    EXPECT_EQ(Find(GetHotSpareInfoFromEncBayNum, "2:2", &spare).first, 1);
    EXPECT_EQ(spare.member.state, 4u);
    EXPECT_EQ(Find(GetHotSpareInfoFromEncBayNum, "2:3").first, 0);
}

TEST_F(DriveLookupTest, MalformedTextsAreExplained) {
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "1"),
              std::make_pair(0, std::string("QUILLARC: Only Enclosure:Bay option type supported\n")));
    EXPECT_EQ(Find(GetHotSpareInfoFromEncBayNum, "1:x"),
              std::make_pair(0, std::string("QUILLARC: Invalid Encl:Bay value specified for disk : \"1:x\"!\n")));
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, ":5"),
              std::make_pair(0, std::string("QUILLARC: Invalid Encl:Bay value specified for disk : \":5\"!\n")));
}

}  // namespace
