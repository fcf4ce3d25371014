/*
 * Drives the request exchange through the scripted fake transport. Each test builds a frame, sends
 * it with QvsLib2IssueRequest or Exchange, and checks three things: the last status the library
 * records, what reaches the transport, and which answers a command keeps. ExchangeTest holds the
 * last request so the status block written into it can be read after Send returns. One table of
 * write-protect cases feeds two tests. The first checks that the guard lets only reading requests
 * out; the second checks that exactly those leave a command's kept page answer standing.
 */
#include <gtest/gtest.h>

#include "lib/answer_cache.h"
#include "lib/request.h"
#include "tests/unit/lib/fake_transport.h"

namespace {

using fake::g_script;

// Builds a 24-byte config reply with the function byte at 3, the IOCStatus at 14 and the log info
// at 16; the length byte at 2 is left zero, so the fake fills it with 24 / 4 = 6.
std::vector<uint8_t> ReplyWithStatus(uint16_t iocStatus, uint32_t logInfo) {
    std::vector<uint8_t> reply(24, 0);
    wire::Put8(reply.data(), 3, 0x04);
    wire::Put16(reply.data(), 14, iocStatus);
    wire::Put32(reply.data(), 16, logInfo);
    return reply;
}

class ExchangeTest : public fake::FakeTransportTest {
protected:
    // Sends a 28-byte config frame through the public entry point. A replyCapacity below 24 cuts
    // the reply short, and a signature of zero leaves the request unsigned. Frame and reply buffer
    // are locals, so callers read only request_.status afterwards.
    QvsLib2Status Send(uint32_t replyCapacity = 24, uint32_t signature = kRequestSignature) {
        uint8_t frame[28] = {};
        frame[3] = 0x04;
        uint8_t replyBuffer[24] = {};
        request_ = QvsLib2Request{};
        request_.size = sizeof request_;
        request_.adapterKey = adapterKey_;
        request_.signature = signature;
        request_.requestLength = sizeof frame;
        request_.requestFrame = frame;
        request_.replyCapacity = replyCapacity;
        request_.reply = replyBuffer;
        return QvsLib2IssueRequest(&request_);
    }
    // Reads the library's last recorded status and fails the test if that call itself fails.
    QvsLib2LastStatus Last() {
        QvsLib2LastStatus last{};
        EXPECT_EQ(QvsLib2GetLastStatus(&last), kQvsOk);
        return last;
    }
    QvsLib2Request request_{};
};

// One reply and the status it should leave: the first four fields shape the reply and the request,
// the last three are the flags, IOCStatus and log info expected.
struct LastStatusCase {
    const char* name;
    uint16_t replyStatus;
    uint32_t logInfo;
    uint32_t replyCapacity;
    uint32_t signature;
    uint32_t flags;
    uint16_t iocStatus;
    uint32_t iocLogInfo;
};

class LastStatusTest : public ExchangeTest, public ::testing::WithParamInterface<LastStatusCase> {};

TEST_P(LastStatusTest, ReflectsTheReply) {
    const LastStatusCase& c = GetParam();
    // A failing request first, so each case also shows that it replaces it.
    g_script.reply = ReplyWithStatus(0x8001, 0x1234);
    // The priming reply sets both flags, so a case expecting zero shows the status was cleared,
    // not merely never set.
    ASSERT_EQ(Send(), kQvsOk);
    ASSERT_EQ(Last().flags, 3u);

    // For example, 0x8022 with log info 0x31120101 gives flags 3, IOCStatus 0x22 with the top bit
    // removed, and the log info; 0x0022 gives flags 1 and the log info zeroed.
    g_script.reply = ReplyWithStatus(c.replyStatus, c.logInfo);
    EXPECT_EQ(Send(c.replyCapacity, c.signature), kQvsOk);
    const QvsLib2LastStatus last = Last();
    EXPECT_EQ(last.flags, c.flags);
    EXPECT_EQ(last.iocStatus, c.iocStatus);
    EXPECT_EQ(last.iocLogInfo, c.iocLogInfo);
    // The same flags land in the request's own status block, whose blockSize reports the size of
    // the status record.
    EXPECT_EQ(request_.status.flags, c.flags);
    EXPECT_EQ(request_.status.blockSize, sizeof(QvsLib2LastStatus));
}

// A reply capacity of 16 or a zero signature leaves all three fields zero, clearing the priming
// failure as a success would.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastStatusTest,
    ::testing::Values(LastStatusCase{"LogInfoValid", 0x8022, 0x31120101, 24, kRequestSignature, 3, 0x22, 0x31120101},
                      LastStatusCase{"LogInfoNotValid", 0x0022, 0x31120101, 24, kRequestSignature, 1, 0x22, 0},
                      LastStatusCase{"SuccessClears", 0, 0, 24, kRequestSignature, 0, 0, 0},
                      LastStatusCase{"ReplyTooSmallToCarryStatus", 0x8022, 5, 16, kRequestSignature, 0, 0, 0},
                      LastStatusCase{"NoSignature", 0x8022, 5, 24, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<LastStatusCase>& info) { return std::string(info.param.name); });

// The transport's own failure code is returned unchanged, and the failure recorded by the earlier
// reply is dropped rather than kept.
TEST_F(ExchangeTest, TransportFailureIsReturnedAndLeavesNoStatus) {
    g_script.reply = ReplyWithStatus(0x8001, 7);
    ASSERT_EQ(Send(), kQvsOk);
    g_script.transportStatus = kQvsIoctlFailed;
    EXPECT_EQ(Send(), kQvsIoctlFailed);
    EXPECT_EQ(Last().flags, 0u);
}

// The neighbouring key is answered NoSuchAdapter and 0x02000001 is answered InvalidKey; neither
// request adds to the fake's count.
TEST_F(ExchangeTest, UnknownAdapterKeyIsRefusedBeforeTheTransport) {
    const int before = g_script.requests;
    uint8_t frame[12] = {};
    QvsLib2Request r{};
    r.size = sizeof r;
    r.adapterKey = adapterKey_ + 1;
    r.requestFrame = frame;
    r.requestLength = sizeof frame;
    EXPECT_EQ(QvsLib2IssueRequest(&r), kQvsNoSuchAdapter);
    r.adapterKey = 0x02000001;
    EXPECT_EQ(QvsLib2IssueRequest(&r), kQvsInvalidKey);
    EXPECT_EQ(g_script.requests, before);
}

// Under write protection only requests known to read reach the transport.
struct GuardCase {
    const char* name;
    uint8_t function;
    uint32_t at;  // one byte of the frame that tells what the request does
    uint8_t value;
    // Bytes of data out; only a nonzero length gets a buffer, and that alone turns an INQUIRY into
    // a refused request.
    uint32_t dataOut;
    // Whether the guard lets the request out while protection is on.
    bool passes;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

// The case's request, over buffers of its own.
struct CaseRequest {
    uint8_t frame[96] = {};
    uint8_t replyBuffer[24] = {};
    uint8_t data[16] = {};
    QvsLib2Request r{};

    // Sets the function byte at 3 and the case's one deciding byte; the data-out pointer is set
    // only when the length is nonzero.
    CaseRequest(const GuardCase& c, uint32_t adapterKey) {
        frame[3] = c.function;
        frame[c.at] = c.value;
        r = MakeRequest(adapterKey, frame, sizeof frame, replyBuffer, sizeof replyBuffer, 0);
        r.dataOutLength = c.dataOut;
        r.dataOut = c.dataOut ? data : nullptr;
    }
};

class WriteProtectTest : public fake::FakeTransportTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(WriteProtectTest, OnlyReadsReachTheTransport) {
    const GuardCase& c = GetParam();
    g_script.reply = ReplyWithStatus(0, 0);
    CaseRequest request(c, adapterKey_);
    QvsLib2Request& r = request.r;

    ASSERT_EQ(QvsLib2SetWriteProtect(1), kQvsOk);
    const int before = g_script.requests;
    EXPECT_EQ(QvsLib2IssueRequest(&r), c.passes ? kQvsOk : kQvsWriteProtected);
    // A refused request must never reach the transport, not just fail there.
    EXPECT_EQ(g_script.requests - before, c.passes ? 1 : 0);

    // Without the protection the same request goes out.
    ASSERT_EQ(QvsLib2SetWriteProtect(0), kQvsOk);
    // The same request succeeding unprotected shows that the refusal came from the guard and not
    // from the request's shape.
    EXPECT_EQ(QvsLib2IssueRequest(&r), kQvsOk);
}

// What the guard lets through leaves a command's kept answers standing;
// anything else drops them.
TEST_P(WriteProtectTest, OnlyReadsLeaveTheKeptAnswersStanding) {
    const GuardCase& c = GetParam();
    g_script.reply = ReplyWithStatus(0, 0);
    uint8_t pageFrame[28] = {};
    pageFrame[0] = 1;  // read the current page
    pageFrame[3] = 0x04;
    uint8_t pageReply[24] = {};
    QvsLib2Request page = MakeRequest(adapterKey_, pageFrame, sizeof pageFrame, pageReply, sizeof pageReply, 28);
    ASSERT_EQ(QvsLib2BeginCommand(), kQvsOk);
    // Primes the command with one current-page read whose answer may stand.
    ASSERT_EQ(Exchange(&page, Answer::MayStand), kQvsOk);

    CaseRequest request(c, adapterKey_);
    // Protection is off here, so every case goes out; only the kind of request decides whether the
    // kept answer survives it.
    ASSERT_EQ(QvsLib2IssueRequest(&request.r), kQvsOk);
    const int before = g_script.requests;
    bool recalled = false;
    EXPECT_EQ(Exchange(&page, Answer::MayStand, &recalled), kQvsOk);
    EXPECT_EQ(recalled, c.passes);
    // A reading case lets the page be recalled with no new request; any other case drops it and
    // forces one fresh request.
    EXPECT_EQ(g_script.requests - before, c.passes ? 0 : 1);
    // Ends the command so nothing kept carries into the next case.
    QvsLib2EndCommand();
}

// Each row sets one byte: for config requests the action at 0, for RAID the action at 0, for SEP a
// byte at 4, for SCSI the opcode at 64, for SATA the command at 30. IocFacts passes, and
// FirmwareDownload and ToolboxClean are refused, with that byte left zero.
INSTANTIATE_TEST_SUITE_P(
    Requests, WriteProtectTest,
    ::testing::Values(GuardCase{"PageHeader", 0x04, 0, 0, 0, true}, GuardCase{"PageReadCurrent", 0x04, 0, 1, 0, true},
                      GuardCase{"PageReadNvram", 0x04, 0, 6, 0, true},
                      GuardCase{"PageWriteCurrent", 0x04, 0, 2, 0, false},
                      GuardCase{"PageWriteNvram", 0x04, 0, 4, 0, false},
                      GuardCase{"PageRestoreDefault", 0x04, 0, 3, 0, false},
                      GuardCase{"RaidIndicator", 0x15, 0, 0x01, 0, true},
                      GuardCase{"RaidCompatibilityCheck", 0x15, 0, 0x23, 16, true},
                      GuardCase{"RaidCreateVolume", 0x15, 0, 0x02, 16, false},
                      GuardCase{"RaidDiskOffline", 0x15, 0, 0x0A, 0, false},
                      GuardCase{"SepReadSlot", 0x18, 4, 1, 0, true}, GuardCase{"SepWriteSlot", 0x18, 4, 0, 0, false},
                      GuardCase{"ScsiInquiry", 0x00, 64, 0x12, 0, true},
                      GuardCase{"ScsiWrite10", 0x00, 64, 0x2A, 0, false},
                      GuardCase{"ScsiInquiryWithDataOut", 0x00, 64, 0x12, 16, false},
                      GuardCase{"SataIdentify", 0x1C, 30, 0xEC, 0, true},
                      GuardCase{"SataSecurityErase", 0x1C, 30, 0xF4, 0, false},
                      GuardCase{"IocFacts", 0x03, 0, 0, 0, true},
                      GuardCase{"FirmwareDownload", 0x09, 0, 0, 16, false},
                      GuardCase{"ToolboxClean", 0x17, 0, 0, 0, false}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// A record whose size field is 8 gets the three version numbers. With 7 the numbers are left
// untouched, yet the call still returns Ok; a null record fails.
TEST(LibraryVersion, WrittenOnlyIntoARecordLargeEnough) {
    QvsLib2LibraryVersion version{8, {0, 0, 0}};
    EXPECT_EQ(QvsLib2GetLibraryVersion(&version), kQvsOk);
    EXPECT_EQ(version.version[0], 14);
    EXPECT_EQ(version.version[1], 250);
    EXPECT_EQ(version.version[2], 2);
    QvsLib2LibraryVersion small{7, {0, 0, 0}};
    EXPECT_EQ(QvsLib2GetLibraryVersion(&small), kQvsOk);
    EXPECT_EQ(small.version[0], 0);
    EXPECT_EQ(QvsLib2GetLibraryVersion(nullptr), kQvsFailed);
}

}  // namespace
