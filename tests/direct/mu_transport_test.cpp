// The message-unit transport against the emulated controller's message
// unit: the handshake, the reset, the queues and every fault of the face
// ending in the status the program reports, never in a hang.
#include <cstring>
#include <string>
#include <vector>

#include "lib/api/wire/bytes.h"
#include "tests/direct/direct_fixture.h"

namespace directtest {
namespace {

using directhost::RegisterAccess;
using emu::MuFault;

constexpr uint32_t kDoorbell = 0x00;
constexpr uint32_t kDiagKey = 0x04;
constexpr uint32_t kIntStatus = 0x30;
constexpr uint32_t kReplyFreeIndex = 0x48;
constexpr uint32_t kReplyPostIndex = 0x6C;

std::vector<uint32_t> Writes(const std::vector<RegisterAccess>& trace, uint32_t offset) {
    std::vector<uint32_t> values;
    for (const RegisterAccess& a : trace) {
        if (a.write && a.offset == offset) values.push_back(a.value);
    }
    return values;
}

size_t WritesAnywhere(const std::vector<RegisterAccess>& trace) {
    size_t n = 0;
    for (const RegisterAccess& a : trace) n += a.write;
    return n;
}

// An IOC Facts request through the queues: always answered with a frame.
QvsLib2Status IssueFacts(MuAdapter& mu, uint8_t* reply, uint32_t timeout = 0) {
    uint8_t frame[12] = {};
    frame[3] = 0x03;
    QvsLib2Request r{};
    r.requestLength = sizeof frame;
    r.requestFrame = frame;
    r.replyCapacity = 68;
    r.reply = reply;
    r.timeoutSeconds = timeout;
    return MuIssueRequest(mu, r);
}

// One adapter whose message unit takes each Doorbell word only after the
// host has read IntStatus `ackPolls` times; `extra`: further adapter fields.
std::string SlowDoorbell(int ackPolls, const std::string& extra = "") {
    return R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "pci": {"deviceId": "0x0C20"},
               "doorbellAckPolls": )" + std::to_string(ackPolls) + extra + "}]}";
}

using Handshake = DirectTest;

TEST_F(Handshake, EachWordWaitsUntilTheControllerTookTheOneBefore) {
    Start(SlowDoorbell(3));
    MuAdapter& mu = Mu(0);
    machine_->tracing = true;
    ASSERT_EQ(MuProbe(mu), kQvsOk);
    EXPECT_EQ(wire::Get32(mu.iocFacts, 32), Model(0).firmwareVersion);
    size_t untaken = 0;
    for (const RegisterAccess& a : machine_->trace) {
        untaken += !a.write && a.offset == kIntStatus && (a.value & 0x80000000u);
    }
    EXPECT_GE(untaken, 3u * 2);  // the three request words, each seen untaken twice
}

TEST_F(Handshake, LongReplyIntoShortBufferKeepsTheFirstDwordsAndDrainsTheRest) {
    MuAdapter& mu = Mu(0);
    ASSERT_TRUE(MuDiagReset(mu, true));
    uint32_t request[3] = {0x03000000, 0, 0};
    uint32_t reply[8];
    for (uint32_t& r : reply) r = 0xA5A5A5A5;
    machine_->tracing = true;
    ASSERT_TRUE(MuHandshake(mu, request, sizeof request, reply, 20, 1));
    EXPECT_EQ((reply[0] >> 16) & 0xFF, 17u);  // the reply's length in dwords
    EXPECT_EQ(reply[4] >> 16, 0x3000u >> 16);  // dword 4 stored ...
    EXPECT_EQ(reply[5], 0xA5A5A5A5u);          // ... dword 5 not
    // The reset's pending signal, the listening signal, 17 dwords of two
    // halves and the closing signal, each acknowledged.
    EXPECT_EQ(Writes(machine_->trace, kIntStatus).size(), 1 + 1 + 34 + 1u);
    // The controller is free again: a second handshake works.
    EXPECT_TRUE(MuHandshake(mu, request, sizeof request, reply, 20, 1));
}

TEST_F(Handshake, DoorbellInUseRefusedWithoutAnyWrite) {
    MuAdapter& mu = Mu(0);
    ASSERT_TRUE(MuDiagReset(mu, true));
    machine_->Unit(0).SetFault(MuFault::DoorbellInUse);
    machine_->tracing = true;
    uint32_t request[3] = {0x03000000, 0, 0};
    uint32_t reply[17] = {};
    EXPECT_FALSE(MuHandshake(mu, request, sizeof request, reply, sizeof reply, 1));
    EXPECT_EQ(WritesAnywhere(machine_->trace), 0u);
}

TEST_F(Handshake, PendingDoorbellInterruptClearedBeforeTheCommand) {
    MuAdapter& mu = Mu(0);
    // A finished reset leaves the firmware's state-change signal pending.
    ASSERT_TRUE(MuDiagReset(mu, true));
    machine_->tracing = true;
    uint32_t request[3] = {0x03000000, 0, 0};
    uint32_t reply[17] = {};
    ASSERT_TRUE(MuHandshake(mu, request, sizeof request, reply, sizeof reply, 1));
    ASSERT_GE(machine_->trace.size(), 3u);
    size_t i = 0;
    while (!machine_->trace[i].write) ++i;
    EXPECT_EQ(machine_->trace[i].offset, kIntStatus);
    EXPECT_EQ(machine_->trace[i].value, 0u);
    EXPECT_EQ(machine_->trace[i + 1].offset, kDoorbell);
    EXPECT_EQ(machine_->trace[i + 1].value, 0x42030000u);
}

using Reset = DirectTest;

TEST_F(Reset, ProbeResetsToReadyAndStoresTheFacts) {
    MuAdapter& mu = Mu(0);
    EXPECT_EQ(MuProbe(mu), kQvsOk);
    EXPECT_EQ(MuStateOf(MuReadState(mu)), mu::state::kReady);
    EXPECT_EQ(wire::Get32(mu.iocFacts, 32), Model(0).firmwareVersion);
    EXPECT_EQ(wire::Get16(mu.iocFacts, 36), 32u);
    // The reset took its time on the controller's clock, not ours.
    EXPECT_GE(machine_->stalledUs, 100000u + 50000u + 225000u);
}

TEST_F(Reset, KeyThatNeverUnlocksEndsAfterTheBound) {
    MuAdapter& mu = Mu(0);
    machine_->failRegister = [](const RegisterAccess& a) { return a.write && a.offset == kDiagKey && a.value == 0xB; };
    machine_->tracing = true;
    EXPECT_FALSE(MuDiagReset(mu, true));
    size_t keys = 0;
    for (const RegisterAccess& a : machine_->trace) keys += a.write && a.offset == kDiagKey;
    EXPECT_EQ(keys, 6 * kMuUnlockAttempts);
    EXPECT_EQ(MuProbe(mu), kQvsNotReady);
}

struct ProbeFault {
    const char* name;
    MuFault fault;
    QvsLib2Status status;
};

class ProbeFaults : public DirectTest, public ::testing::WithParamInterface<ProbeFault> {};

// Both programs tell a controller held in RESET (a reset that never
// finishes leaves it so) from one whose Facts could not be read; neither
// is a reason to stop looking for the others, which is discovery's affair.
TEST_P(ProbeFaults, TellDownFromUnread) {
    MuAdapter& mu = Mu(0);
    machine_->Unit(0).SetFault(GetParam().fault);
    EXPECT_EQ(MuProbe(mu), GetParam().status);
    // Whatever failed, nothing of the Facts is half-stored.
    const uint8_t zero[68] = {};
    EXPECT_EQ(0, memcmp(mu.iocFacts, zero, sizeof zero));
}

INSTANTIATE_TEST_SUITE_P(Faults, ProbeFaults,
                         ::testing::Values(ProbeFault{"ResetBitStuck", MuFault::ResetBitStuck, kQvsAdapterDown},
                                           ProbeFault{"NeverReady", MuFault::NeverReady, kQvsAdapterDown},
                                           ProbeFault{"DoorbellInUse", MuFault::DoorbellInUse, kQvsFailed},
                                           ProbeFault{"NoAck", MuFault::NoAck, kQvsFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

// Facts the firmware refuses, or cuts short, would size the queues from
// zeros: they are not stored.
TEST_F(Reset, RefusedOrShortFactsAreNotStored) {
    emu::FaultRule refused;
    refused.function = 3;
    refused.iocStatus = 0x0004;
    emu::FaultRule cutShort;
    cutShort.function = 3;
    cutShort.truncateReply = 24;
    for (const emu::FaultRule& rule : {refused, cutShort}) {
        SCOPED_TRACE(rule.iocStatus);
        Start();
        Model(0).faults = {rule};
        MuAdapter mu{};
        mu.window = machine_->Window(0);
        EXPECT_EQ(MuProbe(mu), kQvsFailed);
        const uint8_t zero[68] = {};
        EXPECT_EQ(0, memcmp(mu.iocFacts, zero, sizeof zero));
        MuRelease(mu);
    }
}

using Initialisation = DirectTest;

TEST_F(Initialisation, IocInitPutsSlotOneOnTheOneFrame) {
    MuAdapter& mu = Mu(0);
    ASSERT_EQ(MuProbe(mu), kQvsOk);
    machine_->tracing = true;
    ASSERT_EQ(MuInitialize(mu, 0), kQvsOk);
    const std::vector<uint32_t> doorbell = Writes(machine_->trace, kDoorbell);
    ASSERT_GE(doorbell.size(), 19u);
    EXPECT_EQ(doorbell[0], 0x42120000u);  // 18 dwords of IOC Init
    const uint64_t base = doorbell[1 + 10] | (uint64_t{doorbell[1 + 11]} << 32);
    EXPECT_EQ(base, mu.queues.requestFrame.device - 128);
    EXPECT_EQ(doorbell[1 + 8], profile::kUefi ? static_cast<uint32_t>(mu.queues.senseBuffer.device >> 32) : 0u);
    EXPECT_EQ(doorbell[1 + 9], profile::kUefi ? static_cast<uint32_t>(mu.queues.replyFramePool.device >> 32) : 0u);
    EXPECT_EQ(MuStateOf(MuReadState(mu)), mu::state::kOperational);
    EXPECT_NE(mu.queues.requestFrame.device, reinterpret_cast<uintptr_t>(mu.queues.requestFrame.host));
}

TEST_F(Initialisation, FaultedControllerGetsNothingAllocated) {
    Model(0).iocState = emu::IocState::Fault;
    MuAdapter& mu = Mu(0);
    EXPECT_EQ(MuInitialize(mu, 0), kQvsNotReady);
    EXPECT_EQ(machine_->dmaAllocations, 0u);
}

TEST_F(Initialisation, EachFailedAllocationIsReportedAndKept) {
    const size_t areas = profile::kUefi ? 5 : 4;
    for (size_t failing = 0; failing < areas; ++failing) {
        SCOPED_TRACE(failing);
        Start();
        MuAdapter mu{};
        mu.window = machine_->Window(0);
        ASSERT_EQ(MuProbe(mu), kQvsOk);
        machine_->failDmaAllocation = static_cast<long>(failing);
        EXPECT_EQ(MuInitialize(mu, 0), kQvsMuInitFailed);
        EXPECT_EQ(machine_->LiveDmaAreas(), failing);
        MuRelease(mu);
        EXPECT_EQ(machine_->LiveDmaAreas(), 0u);
    }
}

TEST_F(Initialisation, IocInitWithHostAddressesIsRefusedByTheFirmware) {
    MuAdapter& mu = Mu(0);
    ASSERT_EQ(MuProbe(mu), kQvsOk);
    uint8_t init[72] = {};
    init[0] = 5;
    init[3] = 0x02;
    wire::Put16(init, 12, 0x0200);
    wire::Put16(init, 26, 32);
    wire::Put16(init, 28, 16);
    wire::Put16(init, 30, 16);
    uint8_t frame[128], post[128], freeq[64];
    wire::Put64(init, 40, reinterpret_cast<uintptr_t>(frame) - 128);
    wire::Put64(init, 48, reinterpret_cast<uintptr_t>(post));
    wire::Put64(init, 56, reinterpret_cast<uintptr_t>(freeq));
    uint8_t reply[20] = {};
    ASSERT_TRUE(MuHandshakeMessage(mu, init, sizeof init, reply, sizeof reply, 1));
    EXPECT_NE(wire::Get16(reply, 14), 0u);
}

struct InitFault {
    const char* name;
    MuFault fault;       // set after the probe
    const char* rule;    // a firmware fault rule of the topology, or empty
    QvsLib2Status status;
};

class InitialisationFaults : public DirectTest, public ::testing::WithParamInterface<InitFault> {};

TEST_P(InitialisationFaults, EndInTheirStatus) {
    const InitFault& c = GetParam();
    if (*c.rule) {
        Start(std::string(R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "pci": {"deviceId": "0x0C20"},
                                "faults": [)") + c.rule + "]}]}");
    }
    MuAdapter& mu = Mu(0);
    ASSERT_EQ(MuProbe(mu), kQvsOk);
    machine_->Unit(0).SetFault(c.fault);
    EXPECT_EQ(MuInitialize(mu, 0), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InitialisationFaults,
    ::testing::Values(InitFault{"DoorbellInUse", MuFault::DoorbellInUse, "", kQvsMuInitFailed},
                      InitFault{"NoAck", MuFault::NoAck, "", kQvsMuInitFailed},
                      InitFault{"IocInitRefused", MuFault::None, R"({"function": 2, "iocStatus": "0x0007"})",
                                kQvsMuInitFailed},
                      InitFault{"PortEnableRefused", MuFault::None, R"({"function": 6, "iocStatus": "0x0004"})",
                                kQvsFailed}),
    [](const auto& info) { return std::string(info.param.name); });

using Requests = DirectTest;

// SCSI I/O to the default machine's host-visible drive at 2:3.
QvsLib2Status ScsiToSlot3(MuAdapter& mu, uint8_t opcode, uint8_t* reply, uint8_t* sense) {
    uint8_t frame[96] = {};
    wire::Put16(frame, 0, 14);
    frame[3] = 0x00;
    frame[18] = 32;
    wire::Put16(frame, 36, 6);
    frame[64] = opcode;
    QvsLib2Request r{};
    r.requestLength = sizeof frame;
    r.requestFrame = frame;
    r.replyCapacity = 52;
    r.reply = reply;
    r.senseLength = 32;
    r.sense = sense;
    r.frameLength = 96;
    return MuIssueRequest(mu, r);
}

// The caller judges every reply by its own length, so a success that came
// without a frame is written out as a whole reply saying success.
TEST_F(Requests, ScsiSuccessWithoutFrameIsAWholeSuccessReply) {
    MuAdapter& mu = Started(0);
    uint8_t reply[52], sense[32] = {};
    memset(reply, 0xEE, sizeof reply);
    ASSERT_EQ(ScsiToSlot3(mu, 0x00, reply, sense), kQvsOk);  // TEST UNIT READY
    EXPECT_EQ(reply[2] * 4u, sizeof reply);
    EXPECT_EQ(reply[3], 0x00);
    for (size_t i = 4; i < sizeof reply; ++i) ASSERT_EQ(reply[i], 0) << i;
    EXPECT_EQ(mu.queues.replyFreeHostIndex, 1u);  // no frame was taken
    EXPECT_EQ(mu.queues.replyPostHostIndex, 1u);
}

TEST_F(Requests, SenseDataOnlyWhereTheBuildHasASenseBuffer) {
    MuAdapter& mu = Started(0);
    uint8_t reply[52] = {}, sense[32] = {};
    ASSERT_EQ(ScsiToSlot3(mu, 0xC5, reply, sense), kQvsOk);  // no such command
    EXPECT_EQ(reply[12], 0x02);                               // CHECK CONDITION
    if (mu::kBuild.senseBuffer) {
        EXPECT_EQ(sense[0] & 0x7F, 0x70);
        EXPECT_EQ(sense[2] & 0x0F, 0x05);  // ILLEGAL REQUEST
    } else {
        for (uint8_t b : sense) EXPECT_EQ(b, 0);
    }
}

TEST_F(Requests, ReplyFreeIndexRunsRoundTheQueue) {
    MuAdapter& mu = Started(0);
    machine_->tracing = true;
    for (int i = 0; i < 16; ++i) {
        uint8_t reply[68] = {};
        ASSERT_EQ(IssueFacts(mu, reply), kQvsOk);
        EXPECT_EQ(wire::Get32(reply, 32), Model(0).firmwareVersion);
    }
    const std::vector<uint32_t> expected{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1};
    EXPECT_EQ(Writes(machine_->trace, kReplyFreeIndex), expected);
    EXPECT_EQ(mu.queues.replyPostHostIndex, 0u);
    EXPECT_EQ(Writes(machine_->trace, kReplyPostIndex).back(), 0u);
}

TEST_F(Requests, NoDataMeansNoElement) {
    MuAdapter& mu = Started(0);
    uint8_t reply[68] = {};
    uint8_t frame[12] = {0, 0, 0, 0x03};
    QvsLib2Request r{};
    r.requestLength = sizeof frame;
    r.requestFrame = frame;
    r.replyCapacity = sizeof reply;
    r.reply = reply;
    r.frameLength = 12;
    ASSERT_EQ(MuIssueRequest(mu, r), kQvsOk);
    const auto* sent = static_cast<const uint8_t*>(mu.queues.requestFrame.host);
    for (int i = 12; i < 128; ++i) EXPECT_EQ(sent[i], 0) << i;
    EXPECT_EQ(machine_->LiveDmaAreas(), profile::kUefi ? 5u : 4u);
}

struct ToolboxCase {
    const char* name;
    uint16_t tool;
    bool currentGeneration;
    uint32_t firstWord;    // at the element offset
    uint32_t secondWord;   // 12 bytes further (the second simple element)
    uint8_t ieeeFlags;     // byte 15 of an IEEE element
};

class ToolboxElements : public DirectTest, public ::testing::WithParamInterface<ToolboxCase> {};

TEST_P(ToolboxElements, FollowTheToolAndTheGeneration) {
    const ToolboxCase& c = GetParam();
    MuAdapter& mu = Started(0);
    mu.currentGeneration = c.currentGeneration;
    uint8_t frame[60] = {};
    wire::Put16(frame, 0, c.tool);
    frame[3] = 0x17;
    uint8_t out[8] = {'s', 'h', 'o', 'w', ' ', 'x', 0, 0};
    uint8_t in[40] = {};
    uint8_t reply[24] = {};
    QvsLib2Request r{};
    r.requestLength = sizeof frame;
    r.requestFrame = frame;
    r.replyCapacity = sizeof reply;
    r.reply = reply;
    r.dataOutLength = 6;
    r.dataOut = out;
    r.dataInLength = sizeof in;
    r.dataIn = in;
    // The diagnostic tool's elements go in the last 12 bytes of its request.
    constexpr uint32_t kElementAt = 48;
    r.frameLength = kElementAt;
    ASSERT_EQ(MuIssueRequest(mu, r), kQvsOk);
    const auto* sent = static_cast<const uint8_t*>(mu.queues.requestFrame.host);
    if (c.ieeeFlags) {
        EXPECT_EQ(sent[kElementAt + 15], c.ieeeFlags);
        EXPECT_EQ(wire::Get32(sent, kElementAt + 8), sizeof in);
    } else {
        EXPECT_EQ(wire::Get32(sent, kElementAt), c.firstWord);
        EXPECT_EQ(wire::Get32(sent, kElementAt + 12), c.secondWord);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolboxElements,
    ::testing::Values(ToolboxCase{"DiagnosticBothWaysCurrent", 3, true, 0xD7000006, 0xD3000028, 0},
                      ToolboxCase{"DiagnosticBothWaysPrevious", 3, false, 0xD7000006, 0xD3000028, 0},
                      // Tool 6 moves one way (data in wins); IEEE on current adapters only.
                      ToolboxCase{"IsthmusCurrent", 6, true, 0, 0, 0x40},
                      ToolboxCase{"IsthmusPrevious", 6, false, 0xD3000028, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct WaitCase {
    uint32_t timeout;
    uint64_t polls;
};

class ReplyWait : public DirectTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(ReplyWait, CountsItsPolls) {
    MuAdapter& mu = Started(0);
    machine_->Unit(0).SetFault(MuFault::NoReply);
    const uint64_t before = machine_->stalls;
    uint8_t reply[68] = {};
    EXPECT_EQ(IssueFacts(mu, reply, GetParam().timeout), mu::kBuild.replyTimeout);
    EXPECT_EQ(machine_->stalls - before, GetParam().polls);
    EXPECT_EQ(machine_->LiveDmaAreas(), profile::kUefi ? 5u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Timeouts, ReplyWait, ::testing::Values(WaitCase{0, 3000}, WaitCase{5, 500}));

// A configuration request through the queues (element at 28).
QvsLib2Status ConfigExchange(MuAdapter& mu, uint8_t action, const uint8_t* header, uint8_t* reply, uint8_t* data,
                             uint32_t length, uint32_t timeout) {
    uint8_t frame[28] = {};
    frame[0] = action;
    frame[3] = 0x04;
    memcpy(frame + 20, header, 4);
    QvsLib2Request r{};
    r.requestLength = sizeof frame;
    r.requestFrame = frame;
    r.replyCapacity = 24;
    r.reply = reply;
    r.dataInLength = length;
    r.dataIn = length != 0 ? data : nullptr;
    r.frameLength = 28;
    r.timeoutSeconds = timeout;
    return MuIssueRequest(mu, r);
}

// A page's header, then the page: its own header (number, type) tells
// whose answer came back.
QvsLib2Status ReadPage(MuAdapter& mu, uint8_t type, uint8_t number, uint8_t* page, uint32_t timeout) {
    const uint8_t wanted[4] = {0, 0, number, type};
    uint8_t reply[24] = {};
    const QvsLib2Status asked = ConfigExchange(mu, 0, wanted, reply, nullptr, 0, timeout);
    if (asked != kQvsOk || wire::Get16(reply, 14) != 0) return asked != kQvsOk ? asked : kQvsFailed;
    uint8_t header[4];
    memcpy(header, reply + 20, 4);
    memset(reply, 0, sizeof reply);
    const QvsLib2Status read = ConfigExchange(mu, 1, header, reply, page, header[1] * 4u, timeout);
    return read != kQvsOk || wire::Get16(reply, 14) != 0 ? (read != kQvsOk ? read : kQvsFailed) : kQvsOk;
}

struct LateCase {
    const char* name;
    const char* effect;  // of a rule on the first request for IO unit page 1
    bool missesTimeout;  // of one second
};

class LateReplies : public DirectTest, public ::testing::WithParamInterface<LateCase> {};

// The controller answers the first read of IO unit page 1 late (and takes
// a moment over each Doorbell word): whatever comes when, each request
// gets its own answer, and the areas a late reply writes into live until
// it came.
TEST_P(LateReplies, ReachOnlyTheRequestThatCausedThem) {
    const LateCase& c = GetParam();
    Start(SlowDoorbell(2, std::string(R"(, "faults": [{"function": 4, "pageType": 0, "pageNumber": 1, "count": 1, )") +
                              c.effect + "}]"));
    MuAdapter& mu = Started(0);
    const size_t standing = machine_->LiveDmaAreas();
    uint8_t page[1024] = {};
    EXPECT_EQ(ReadPage(mu, 0, 1, page, 1), c.missesTimeout ? mu::kBuild.replyTimeout : kQvsOk);
    const uint8_t pages[][2] = {{1, 6}, {0, 1}, {1, 6}};  // IOC page 6, IO unit page 1
    for (const auto& p : pages) {
        memset(page, 0, sizeof page);
        ASSERT_EQ(ReadPage(mu, p[0], p[1], page, 1), kQvsOk) << "page " << int{p[0]} << "." << int{p[1]};
        EXPECT_EQ(page[3] & 0x0F, p[0]);
        EXPECT_EQ(page[2], p[1]);
    }
    EXPECT_EQ(machine_->LiveDmaAreas(), standing);
    EXPECT_EQ(machine_->Unit(0).BusErrors(), 0u);
    EXPECT_EQ(machine_->Unit(0).Read(kIntStatus) & 0x8u, 0u) << "a reply left on the queue";
}

INSTANTIATE_TEST_SUITE_P(
    Timing, LateReplies,
    ::testing::Values(LateCase{"PageWithTheNextRequest", R"("action": 1, "lateReply": 0)", true},
                      LateCase{"PageWhileTheNextWaits", R"("action": 1, "lateReply": 150)", true},
                      LateCase{"RefusedHeaderWithTheNextRequest",
                               R"("action": 0, "iocStatus": "0x0022", "lateReply": 0)", true},
                      LateCase{"SlowButInTime", R"("action": 1, "lateReply": 60)", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame still holds a longer refusal when the next reply comes cut
// after 8 bytes: the caller gets those 8, the rest of its buffer cleared.
// A reply cut before its length byte answers nothing, whatever the frame
// held before.
TEST_F(Requests, CutReplyGivesOnlyItsOwnBytes) {
    MuAdapter& mu = Started(0);
    emu::FaultRule refuse;
    refuse.function = 0x04;
    refuse.count = 1;
    refuse.iocStatus = 0x0022;
    emu::FaultRule cut = refuse;
    cut.iocStatus = 0;
    cut.truncateReply = 8;
    emu::FaultRule noLength = cut;
    noLength.truncateReply = 2;
    Model(0).faults = {refuse, cut, noLength};
    const uint8_t header[4] = {0, 0, 1, 0};  // IO unit page 1
    uint8_t reply[24];
    memset(reply, 0xEE, sizeof reply);
    ASSERT_EQ(ConfigExchange(mu, 0, header, reply, nullptr, 0, 1), kQvsOk);
    EXPECT_EQ(wire::Get16(reply, 14), 0x0022);
    memset(reply, 0xEE, sizeof reply);
    ASSERT_EQ(ConfigExchange(mu, 0, header, reply, nullptr, 0, 1), kQvsOk);
    EXPECT_EQ(reply[2], 2);
    EXPECT_EQ(reply[3], 0x04);
    for (size_t i = 8; i < sizeof reply; ++i) EXPECT_EQ(reply[i], 0) << i;
    EXPECT_EQ(ConfigExchange(mu, 0, header, reply, nullptr, 0, 1), kQvsFailed);
}

// A controller that never answers holds every slot in the end: a request
// then waits its timeout for one to come free and is not sent.
TEST_F(Requests, NoSlotFreeMeansNothingIsPosted) {
    MuAdapter& mu = Started(0);
    machine_->Unit(0).SetFault(MuFault::NoReply);
    uint8_t reply[68] = {};
    for (uint16_t i = 0; i < mu.queues.slotCount; ++i) EXPECT_EQ(IssueFacts(mu, reply, 1), mu::kBuild.replyTimeout);
    const uint64_t served = machine_->Unit(0).RequestsServed();
    machine_->tracing = true;
    const uint64_t before = machine_->stalls;
    EXPECT_EQ(IssueFacts(mu, reply, 1), mu::kBuild.replyTimeout);
    EXPECT_EQ(machine_->stalls - before, 100u);
    EXPECT_TRUE(Writes(machine_->trace, 0xC4).empty());
    EXPECT_EQ(machine_->Unit(0).RequestsServed(), served);
}

TEST_F(Requests, ForeignSlotLeavesTheQueuesAlone) {
    MuAdapter& mu = Started(0);
    uint8_t reply[68] = {};
    ASSERT_EQ(IssueFacts(mu, reply), kQvsOk);
    machine_->Unit(0).SetFault(MuFault::ForeignSlot);
    machine_->tracing = true;
    EXPECT_EQ(IssueFacts(mu, reply), kQvsFailed);
    EXPECT_EQ(mu.queues.replyPostHostIndex, 1u);
    EXPECT_EQ(mu.queues.replyFreeHostIndex, 2u);
    EXPECT_TRUE(Writes(machine_->trace, kReplyFreeIndex).empty());
    EXPECT_TRUE(Writes(machine_->trace, kReplyPostIndex).empty());
    const auto* slot = static_cast<const uint8_t*>(mu.queues.replyPostQueue.host) + 8;
    EXPECT_NE(slot[0], 0xFF);
}

TEST_F(Requests, NeverStartedAdapterTouchesNothing) {
    MuAdapter& mu = Mu(0);
    ASSERT_EQ(MuProbe(mu), kQvsOk);
    machine_->tracing = true;
    const uint64_t allocations = machine_->dmaAllocations;
    uint8_t reply[68] = {};
    EXPECT_EQ(IssueFacts(mu, reply), kMuNotStarted);
    EXPECT_TRUE(machine_->trace.empty());
    EXPECT_EQ(machine_->dmaAllocations, allocations);
}

TEST_F(Requests, DataAreaThatCannotBeHadIsReleasedWithTheOther) {
    MuAdapter& mu = Started(0);
    const size_t standing = machine_->LiveDmaAreas();
    machine_->failDmaAllocation = static_cast<long>(machine_->dmaAllocations + 1);
    uint8_t frame[60] = {};
    wire::Put16(frame, 0, 3);
    frame[3] = 0x17;
    uint8_t out[4] = {}, in[4] = {}, reply[24] = {};
    QvsLib2Request r{};
    r.requestLength = sizeof frame;
    r.requestFrame = frame;
    r.replyCapacity = sizeof reply;
    r.reply = reply;
    r.dataOutLength = sizeof out;
    r.dataOut = out;
    r.dataInLength = sizeof in;
    r.dataIn = in;
    r.frameLength = 60;
    EXPECT_EQ(MuIssueRequest(mu, r), kQvsNoMemory);
    EXPECT_EQ(machine_->LiveDmaAreas(), standing);
}

TEST_F(Requests, RegisterFailureWhileWaitingIsAFailure) {
    if (!mu::kBuild.registersMayFail) GTEST_SKIP() << "register access cannot fail in this build";
    MuAdapter& mu = Started(0);
    machine_->failRegister = [](const RegisterAccess& a) { return !a.write && a.offset == kIntStatus; };
    uint8_t reply[68] = {};
    EXPECT_EQ(IssueFacts(mu, reply), kQvsFailed);
}

TEST_F(Requests, OversizedFrameIsRefusedBeforeAnythingIsWritten) {
    MuAdapter& mu = Started(0);
    uint8_t frame[200] = {0, 0, 0, 0x03};
    uint8_t reply[68] = {};
    QvsLib2Request r{};
    r.requestLength = sizeof frame;
    r.requestFrame = frame;
    r.replyCapacity = sizeof reply;
    r.reply = reply;
    machine_->tracing = true;
    EXPECT_EQ(MuIssueRequest(mu, r), kQvsInvalidArgument);
    EXPECT_TRUE(machine_->trace.empty());
}

TEST_F(Requests, ReleaseGivesEveryBufferBackAndWritesNothing) {
    MuAdapter& mu = Started(0);
    machine_->tracing = true;
    MuRelease(mu);
    EXPECT_EQ(machine_->LiveDmaAreas(), 0u);
    EXPECT_TRUE(machine_->trace.empty());
}

}  // namespace
}  // namespace directtest
