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
        emulator_ = std::shared_ptr<emu::Emulator>(emu::Emulator::FromDefaultTopology());
        emu::InstallEmulator(emulator_);
        ASSERT_EQ(QvsLib2Init(), kQvsOk);
        testing::internal::CaptureStdout();
        ASSERT_EQ(OpenController(0, &controller_), 1);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        CloseController(controller_);
        emu::InstallEmulator(nullptr);
    }
    // Whether a lookup found the drive, and what it printed.
    template <typename Record>
    std::pair<Seen, std::string> Find(Seen (*lookup)(Controller*, const char*, Record*), const char* text,
                                      Record* out = nullptr) {
        Record scratch{};
        testing::internal::CaptureStdout();
        const Seen found = lookup(controller_, text, out != nullptr ? out : &scratch);
        return {found, testing::internal::GetCapturedStdout()};
    }
    // From now on the firmware refuses every read of a RAID physical disk
    // page, as after the controller was opened.
    void RefuseDiskPages() {
        emu::FaultRule rule;
        rule.function = 4;
        rule.pageType = 10;
        rule.iocStatus = 0x0004;
        emulator_->model().adapters[0].faults.push_back(rule);
    }
    std::shared_ptr<emu::Emulator> emulator_;
    Controller* controller_ = nullptr;
};

TEST_F(DriveLookupTest, DevicesAreFoundByTheirLowSixteenBits) {
    DeviceInfo d{};
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:3", &d), std::make_pair(Seen::Found, std::string()));
    EXPECT_EQ(d.identity.slot, 3);
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "65538:3", &d).first, Seen::Found);
    EXPECT_EQ(d.identity.slot, 3);
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "0x2:013", &d).first, Seen::Found);  // octal 13 is 11: the 4K drive
    EXPECT_EQ(d.identity.blockLength, 4096u);
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:13", &d).first, Seen::Found);  // zoned drives count as disks
}

TEST_F(DriveLookupTest, OnlyDisksOfTheRightListAreFound) {
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:16"), std::make_pair(Seen::Absent, std::string()));  // enclosure processor
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:0").first, Seen::Absent);   // a member
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, "2:0").first, Seen::Found);
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, "2:1").first, Seen::Found);
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, "2:14").first, Seen::Absent);  // its volume is not enabled
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, "2:3").first, Seen::Absent);
    HotSpareInfo spare{};
    EXPECT_EQ(Find(GetHotSpareInfoFromEncBayNum, "2:2", &spare).first, Seen::Found);
    EXPECT_EQ(spare.member.state, 4u);
    EXPECT_EQ(Find(GetHotSpareInfoFromEncBayNum, "2:3").first, Seen::Absent);
}

TEST_F(DriveLookupTest, MalformedTextsAreExplained) {
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "1"),
              std::make_pair(Seen::Absent, std::string("QUILLARC: Only Enclosure:Bay option type supported\n")));
    EXPECT_EQ(Find(GetHotSpareInfoFromEncBayNum, "1:x"),
              std::make_pair(Seen::Absent, std::string("QUILLARC: Invalid Encl:Bay value specified for disk : \"1:x\"!\n")));
    EXPECT_EQ(Find(GetPhysDiskInfoFromEncBayNum, ":5"),
              std::make_pair(Seen::Absent, std::string("QUILLARC: Invalid Encl:Bay value specified for disk : \":5\"!\n")));
}

// A list that cannot be read says nothing of what is in it: neither the
// member nor the spare is "not there", and the look-up says what it could
// not read.
TEST_F(DriveLookupTest, AListThatCannotBeReadIsNeitherFoundNorAbsent) {
    RefuseDiskPages();
    for (auto* lookup : {GetPhysDiskInfoFromEncBayNum, GetHotSpareInfoFromEncBayNum}) {
        const auto found = Find(lookup, "2:9");
        EXPECT_EQ(found.first, Seen::Unknown);
        EXPECT_EQ(found.second.rfind("QUILLARC: failure getting ", 0), 0u) << found.second;
        EXPECT_NE(found.second.find("QVSLIB Status = 0x"), std::string::npos) << found.second;
    }
    // The host's devices are the library's own list: still found.
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:3").first, Seen::Found);
}

// A drive whose identification failed at the scan is still in its bay: a
// look-up there cannot tell what it is, and says why in the firmware's own
// words; the drives beside it are found as before.
TEST_F(DriveLookupTest, ADriveTheScanCouldNotIdentifyIsUnknownInItsBayAlone) {
    CloseController(controller_);
    emu::FaultRule inquiryOf23;
    inquiryOf23.function = 0;
    inquiryOf23.handle = 14;
    inquiryOf23.cdbOpcode = 0x12;
    inquiryOf23.iocStatus = 0x0004;
    emulator_->model().adapters[0].faults.push_back(inquiryOf23);
    ASSERT_EQ(QvsLib2Init(), kQvsOk);
    testing::internal::CaptureStdout();
    ASSERT_EQ(OpenController(0, &controller_), 1);
    testing::internal::GetCapturedStdout();

    const auto unknown = Find(GetDeviceInfoFromEncBayNum, "2:3");
    EXPECT_EQ(unknown.first, Seen::Unknown);
    EXPECT_EQ(unknown.second,
              "QUILLARC: failure getting Device Info; QVSLIB Status = 0x0000003e \n"
              "QUILLARC: IocStatus = 4 IocLogInfo = 0\n");
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:4"), std::make_pair(Seen::Found, std::string()));
    EXPECT_EQ(Find(GetDeviceInfoFromEncBayNum, "2:99"), std::make_pair(Seen::Absent, std::string()));
}

}  // namespace
