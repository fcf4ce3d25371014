// Replies judged by their own length, and changes whose outcome is not
// known: a reply that stops before its status, or before the data its
// reader needs, fails the exchange (never a success, never a refusal, never
// an earlier reply's bytes); a changing operation passes such a failure, an
// unanswered request or a late reply up as it was, so that its caller reads
// the object again before it says what happened; and a complete refusal
// stays the refusal it always was.
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "lib/api/wire/bytes.h"
#include "lib/api/wire/enclosure_processor.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/pages.h"
#include "lib/api/wire/raid_action.h"
#include "platform/common/build_profile.h"
// The same cases run on each build's library: over the driver's control
// device here, over the message unit in the direct programs' tests.
#if QUILLARC_PROFILE_DIRECT
#include "tests/direct/library_fixture.h"
#include "transport/direct/mu_profile.h"
#else
#include "tests/unit/lib/emu_fixture.h"
#endif

namespace {

constexpr uint16_t kRefusal = 0x0004;  // a failing IOCStatus no operation maps to a status of its own

// A request nobody answers: the driver gives up on the adapter; the direct
// builds time out and may go on.
constexpr QvsLib2Status kUnanswered =
#if QUILLARC_PROFILE_DIRECT
    mu::kBuild.replyTimeout;
#else
    kQvsAdapterDown;
#endif

class ReplyLengthTest : public libtest::EmulatedLibraryTest {
public:
    void SetUp() override {
        Start();
        // A request nobody answers fails at once rather than after its timeout.
        emulator_->SetTimeScale(0);
        key_ = Adapter(0)->id.key;
    }
    void Fault(const emu::FaultRule& rule) { emulator_->model().adapters.at(0).faults.push_back(rule); }
    uint32_t VolumeKey(uint16_t handle) {
        for (VolumeObject* v = Adapter(0)->volumes; v != nullptr; v = v->next)
            if (v->devHandle == handle) return v->id.key;
        return 0;
    }
    size_t FirmwareVolumes() { return emulator_->model().adapters.at(0).volumes.size(); }
    // A request that needs the adapter and gets a fresh answer.
    QvsLib2Status NextRequest() {
        uint8_t facts[68] = {};
        uint32_t size = sizeof facts;
        return QvsLib2GetIocFacts(&key_, facts, &size, nullptr);
    }
    QvsLib2Status DeleteVolume() {
        uint32_t volume = VolumeKey(kVolumeHandle);
        return QvsLib2DeleteVolume(&volume, 0);
    }
    static constexpr uint16_t kVolumeHandle = 286;
    uint32_t key_ = 0;
};

QvsLib2LastStatus LastStatus() {
    QvsLib2LastStatus last{};
    QvsLib2GetLastStatus(&last);
    return last;
}

// A page as the controller has it, written back.
QvsLib2Status WriteBack(uint32_t key, uint8_t type, uint8_t number, uint8_t extType, uint32_t mode) {
    uint8_t page[4096] = {};
    uint32_t size = sizeof page;
    const QvsLib2Status read = QvsLib2ReadConfigPage(&key, 0, type, number, extType, kPageModeCurrent, page, &size);
    if (read != kQvsOk) return read;
    return QvsLib2WriteConfigPage(&key, 0, type, number, extType, mode, page, &size);
}

// The slot status write LOCATE sends, as its own frame.
QvsLib2Status WriteSlotStatus(uint32_t key) {
    uint8_t request[sep::kRequestSize] = {};
    uint8_t reply[sep::kReplySize] = {};
    request[message::kFunction] = function::kEnclosureProcessor;
    request[sep::kAction] = sep::kActionWriteStatus;
    request[sep::kFlags] = sep::kFlagAddressBySlot;
    wire::Put32(request, sep::kSlotStatus, sep::kStatusIdentifyRequest);
    wire::Put16(request, sep::kEnclosureHandle, 2);
    QvsLib2Request r = MakeRequest(key, request, sizeof request, reply, sizeof reply);
    return QvsLib2IssueRequest(&r);
}

// Each class of change: the operation, what a complete refusal of it has
// always returned, and what picks out its request.
struct ChangeClass {
    const char* name;
    QvsLib2Status refused;
    int function;
    int action;
    int extPageType;
    QvsLib2Status (*change)(ReplyLengthTest& t);
};

const ChangeClass kClasses[] = {
    {"RaidAction", kQvsRaidActionFailed, function::kRaidAction, raidaction::kDeleteVolume, -1,
     [](ReplyLengthTest& t) { return t.DeleteVolume(); }},
    {"NvramSave", kQvsFailed, function::kConfig, 4, -1,
     [](ReplyLengthTest& t) { return WriteBack(t.key_, page::kTypeIoUnit, 1, 0, kPageModeNvram); }},
    {"LogClear", kQvsFailed, function::kConfig, 2, page::kExtLog,
     [](ReplyLengthTest& t) { return WriteBack(t.key_, page::kTypeExtended, 0, page::kExtLog, kPageModeCurrent); }},
    // Its own frame: the firmware's status is the caller's to read.
    {"SepWrite", kQvsOk, function::kEnclosureProcessor, sep::kActionWriteStatus, -1,
     [](ReplyLengthTest& t) { return WriteSlotStatus(t.key_); }},
};

void PrintTo(const ChangeClass& c, std::ostream* os) { *os << c.name; }

emu::FaultRule RuleFor(const ChangeClass& c) {
    emu::FaultRule r;
    r.function = c.function;
    r.action = c.action;
    r.extPageType = c.extPageType;
    r.count = 1;
    return r;
}

// How a change's reply fails to come back whole, and what the change then
// returns.
struct Kind {
    const char* name;
    void (*effect)(emu::FaultRule& r);
    QvsLib2Status status;
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

std::vector<Kind> Kinds() {
    std::vector<Kind> kinds = {
        {"CutBeforeItsStatusOverARefusal",
         [](emu::FaultRule& r) {
             r.iocStatus = kRefusal;
             r.truncateReply = 8;
         },
         kQvsReplyCutShort},
        {"CutBeforeItsStatusOnceDone", [](emu::FaultRule& r) { r.truncateReply = 8; }, kQvsReplyCutShort},
        {"CutBeforeItsLogInfo",
         [](emu::FaultRule& r) {
             r.iocStatus = kRefusal;
             r.iocLogInfo = 0x31120000;
             r.truncateReply = 16;
         },
         kQvsReplyCutShort},
        {"Unanswered", [](emu::FaultRule& r) { r.noReply = true; }, kUnanswered},
    };
    // Only the message unit can answer after the request gave up.
    if (QUILLARC_PROFILE_DIRECT) kinds.push_back({"Late", [](emu::FaultRule& r) { r.lateReply = 0; }, kUnanswered});
    return kinds;
}

class UnknownOutcome : public ReplyLengthTest,
                       public ::testing::WithParamInterface<std::tuple<ChangeClass, Kind>> {};

TEST_P(UnknownOutcome, IsPassedUpAndTheControllerCanBeAskedAgain) {
    const ChangeClass& c = std::get<0>(GetParam());
    const Kind& k = std::get<1>(GetParam());
    emu::FaultRule rule = RuleFor(c);
    k.effect(rule);
    Fault(rule);
    const QvsLib2Status status = c.change(*this);
    EXPECT_EQ(status, k.status);
    EXPECT_TRUE(QvsLib2OutcomeUnknown(status));
    EXPECT_EQ(LastStatus().flags, 0u) << "no reply said how it went";
    // Still there to be asked what became of the change, unless its driver
    // gave up on it.
    EXPECT_EQ(NextRequest(), status == kQvsAdapterDown ? kQvsAdapterDown : kQvsOk);
}

INSTANTIATE_TEST_SUITE_P(Changes, UnknownOutcome, ::testing::Combine(::testing::ValuesIn(kClasses),
                                                                      ::testing::ValuesIn(Kinds())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class Refusal : public ReplyLengthTest, public ::testing::WithParamInterface<ChangeClass> {};

TEST_P(Refusal, InAWholeReplyStaysWhatItWas) {
    emu::FaultRule rule = RuleFor(GetParam());
    rule.iocStatus = kRefusal;
    Fault(rule);
    EXPECT_EQ(GetParam().change(*this), GetParam().refused);
    const QvsLib2LastStatus last = LastStatus();
    EXPECT_EQ(last.flags, kStatusHasIocStatus);
    EXPECT_EQ(last.iocStatus, kRefusal);
}

INSTANTIATE_TEST_SUITE_P(Changes, Refusal, ::testing::ValuesIn(kClasses),
                         [](const auto& info) { return std::string(info.param.name); });

// The reply frame the direct builds reuse still holds a refusal when the
// next reply comes cut before its status: that status is not this reply's.
TEST_F(ReplyLengthTest, AnEarlierReplysRefusalIsNotTakenForACutReplys) {
    const size_t before = FirmwareVolumes();
    emu::FaultRule refuse = RuleFor(kClasses[0]);
    refuse.iocStatus = kRefusal;
    Fault(refuse);
    emu::FaultRule cut = RuleFor(kClasses[0]);
    cut.truncateReply = 8;
    Fault(cut);
    EXPECT_EQ(DeleteVolume(), kQvsRaidActionFailed);
    EXPECT_EQ(DeleteVolume(), kQvsReplyCutShort);
    EXPECT_EQ(FirmwareVolumes(), before - 1) << "the firmware carried the deletion out";
}

// Replies that hold their status but stop before the data their reader needs.
struct Reader {
    const char* name;
    int function;
    int truncateAt;
    QvsLib2Status (*read)(ReplyLengthTest& t);
};

const Reader kReaders[] = {
    {"IocFacts", function::kIocFacts, 36, [](ReplyLengthTest& t) { return t.NextRequest(); }},
    {"PortFacts", function::kPortFacts, 20,
     [](ReplyLengthTest& t) {
         uint8_t facts[28] = {};
         uint32_t size = sizeof facts;
         return QvsLib2GetPortFacts(&t.key_, 0, facts, &size, nullptr);
     }},
    {"PageHeader", function::kConfig, 20,
     [](ReplyLengthTest& t) {
         uint8_t page[64] = {};
         uint32_t size = sizeof page;
         return QvsLib2ReadConfigPage(&t.key_, 0, page::kTypeIoUnit, 1, 0, kPageModeCurrent, page, &size);
     }},
};

void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }

class CutData : public ReplyLengthTest, public ::testing::WithParamInterface<Reader> {};

TEST_P(CutData, FailsTheReaderThatNeedsIt) {
    emu::FaultRule rule;
    rule.function = GetParam().function;
    rule.truncateReply = GetParam().truncateAt;
    rule.count = 1;
    Fault(rule);
    EXPECT_EQ(GetParam().read(*this), kQvsReplyCutShort);
    EXPECT_EQ(GetParam().read(*this), kQvsOk) << "the next answer is whole";
}

INSTANTIATE_TEST_SUITE_P(Readers, CutData, ::testing::ValuesIn(kReaders),
                         [](const auto& info) { return std::string(info.param.name); });

// The firmware said it made the volume, but the reply stops before the new
// volume's handle: made, and not known as what.
TEST_F(ReplyLengthTest, ACreationWhoseHandleWasCutIsMadeButUnread) {
    const size_t before = FirmwareVolumes();
    emu::FaultRule rule;
    rule.function = function::kRaidAction;
    rule.action = raidaction::kCreateVolume;
    rule.truncateReply = raidaction::kReplyDataOffset + 4;
    Fault(rule);
    VolumeCreateParams p{};
    p.recordSize = sizeof p;
    p.commit = 1;
    p.volumeType = 2;
    p.numPhysDisks = 2;
    p.useDefaultSettings = 1;
    uint32_t found = 0;
    for (DeviceObject* d = Adapter(0)->devices; d != nullptr && found < 2; d = d->next) {
        if (d->info.identity.enclosureHandle == 2 && (d->info.identity.slot == 3 || d->info.identity.slot == 5))
            p.disks[found++].deviceKey = d->id.key;
    }
    ASSERT_EQ(found, 2u);
    p.errors.listBytes = sizeof p.errors;
    uint32_t volume = 0;
    EXPECT_EQ(QvsLib2CreateVolume(&key_, &volume, &p), kQvsVolumeCreatedUnread);
    EXPECT_EQ(FirmwareVolumes(), before + 1);
}

// Within a command a page's header is kept for the reads after it; a
// header whose reply was cut short is asked again.
TEST_F(ReplyLengthTest, ACutAnswerIsNeverKept) {
    emu::FaultRule rule;
    rule.function = function::kConfig;
    rule.action = 0;
    rule.count = 1;
    rule.truncateReply = 20;
    Fault(rule);
    ASSERT_EQ(QvsLib2BeginCommand(), kQvsOk);
    uint8_t page[64] = {};
    uint32_t size = sizeof page;
    EXPECT_EQ(QvsLib2ReadConfigPage(&key_, 0, page::kTypeIoUnit, 1, 0, kPageModeCurrent, page, &size),
              kQvsReplyCutShort);
    size = sizeof page;
    EXPECT_EQ(QvsLib2ReadConfigPage(&key_, 0, page::kTypeIoUnit, 1, 0, kPageModeCurrent, page, &size), kQvsOk);
    QvsLib2EndCommand();
}

#if QUILLARC_PROFILE_DIRECT
// A deletion answered after its request gave up: the firmware did it, the
// request timed out, and reading the volume again tells which it was.
TEST_F(ReplyLengthTest, AfterALateReplyTheVolumeCanBeReadAgain) {
    emu::FaultRule rule = RuleFor(kClasses[0]);
    rule.lateReply = 0;
    Fault(rule);
    const QvsLib2Status deleted = DeleteVolume();
    EXPECT_EQ(deleted, mu::kBuild.replyTimeout);
    EXPECT_TRUE(QvsLib2OutcomeUnknown(deleted));
    uint8_t page[256] = {};
    uint32_t size = sizeof page;
    EXPECT_EQ(QvsLib2ReadConfigPage(&key_, page::kFormVolumeByHandle | kVolumeHandle, page::kTypeRaidVolume, 0, 0,
                                    kPageModeCurrent, page, &size),
              kQvsConfigNoSuchPage);
    AdapterState state{};
    EXPECT_EQ(QvsLib2GetAdapterState(0, &key_, &state), kQvsOk);
    EXPECT_EQ(state.state, kAdapterAnswering);
}
#endif

}  // namespace
