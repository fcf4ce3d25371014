// The adapter services no command uses, against the emulated controller:
// what the library refuses before sending, what the firmware refuses, and
// one exchange that works for each.
#include <cstring>
#include <string>

#include "lib/api/wire/service_frames.h"
#include "platform/common/build_profile.h"
// The same cases run on each build's library: over the driver's control
// device here, over the message unit in the direct programs' tests.
#if QUILLARC_PROFILE_DIRECT
#include "tests/direct/library_fixture.h"
#else
#include "tests/unit/lib/emu_fixture.h"
#endif

namespace {

using libtest::g_counter;

// Each test starts the emulated controller with its default configuration and keeps adapter 0's
// key for the calls.
class ServicesTest : public libtest::EmulatedLibraryTest {
protected:
    void SetUp() override {
        Start();
        key_ = Adapter(0)->id.key;
    }
    // Linear walk of adapter 0's volume list; nullptr when no volume has that handle.
    VolumeObject* VolumeWithHandle(uint16_t handle) {
        for (VolumeObject* v = Adapter(0)->volumes; v != nullptr; v = v->next)
            if (v->devHandle == handle) return v;
        return nullptr;
    }
    uint32_t key_ = 0;
};

// Port 0 answers with a reply as long as the port facts reply, whose function byte and port type
// are checked; port 1 is refused by the firmware, which sets size to 0 so the caller takes none of
// the buffer's bytes.
TEST_F(ServicesTest, PortFactsOfTheOnePortAndOfOneThatIsNot) {
    uint8_t facts[40];
    std::memset(facts, 0xEE, sizeof facts);
    uint32_t size = sizeof facts;
    QvsLib2LastStatus status{};
    ASSERT_EQ(QvsLib2GetPortFacts(&key_, 0, facts, &size, &status), kQvsOk);
    EXPECT_EQ(size, svc::portfacts::kReplySize);
    EXPECT_EQ(facts[svc::kFunctionAt], svc::portfacts::kFunction);
    EXPECT_EQ(facts[svc::portfacts::kReplyPortType], 0x30);
    EXPECT_EQ(status.flags, 0u);

    size = sizeof facts;
    EXPECT_EQ(QvsLib2GetPortFacts(&key_, 1, facts, &size, &status), kQvsFailed);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(status.iocStatus, 0x0007);
}

// Acceptance rests on the piece's leading bytes: with them as set here the download succeeds, and
// clearing the first is refused by the firmware.
TEST_F(ServicesTest, FirmwareDownloadTakesAnOptionRomAndRefusesOtherContent) {
    uint8_t piece[512] = {0x55, 0xAA, 0x10};
    QvsLib2LastStatus status{};
    EXPECT_EQ(QvsLib2DownloadFirmware(&key_, 2, 0, piece, sizeof piece, 1, &status), kQvsOk);
    EXPECT_EQ(status.flags, 0u);
    piece[0] = 0;
    EXPECT_EQ(QvsLib2DownloadFirmware(&key_, 2, 0, piece, sizeof piece, 1, &status), kQvsFailed);
    EXPECT_EQ(status.iocStatus, 0x0007);
    // A piece that would run past the end of the flash region.
    EXPECT_EQ(QvsLib2DownloadFirmware(&key_, 2, (1u << 20) - 256, piece, sizeof piece, 0, &status), kQvsFailed);
    // All three calls were sent, so the range check falls to the firmware: offset 1048320 plus 512
    // bytes ends at 1048832, past 1048576.
    EXPECT_EQ(g_counter.Count(svc::download::kFunction), 3u);
}

// An unknown bit, and two offered bits together, are both refused before any request is sent; the
// event log bit alone empties the emulator's log.
TEST_F(ServicesTest, ToolboxCleansOnlyWhatItOffers) {
    QvsLib2LastStatus status{};
    EXPECT_EQ(QvsLib2ToolboxClean(&key_, 0x10000000, &status), kQvsNotOffered);
    EXPECT_EQ(QvsLib2ToolboxClean(&key_, svc::toolbox::kCleanEventLog | svc::toolbox::kCleanPersistentMapping,
                                  &status),
              kQvsNotOffered);
    EXPECT_EQ(g_counter.functions.size(), 0u);

    ASSERT_FALSE(emulator_->model().adapters[0].log.empty());
    EXPECT_EQ(QvsLib2ToolboxClean(&key_, svc::toolbox::kCleanEventLog, &status), kQvsOk);
    EXPECT_TRUE(emulator_->model().adapters[0].log.empty());
}

// Output is cut to fit and always NUL-terminated, and size reports the characters kept without the
// NUL.
TEST_F(ServicesTest, DiagnosticCommandAnswerIsTerminatedAndCutToTheBuffer) {
    char output[64];
    uint32_t size = sizeof output;
    QvsLib2LastStatus status{};
    ASSERT_EQ(QvsLib2ToolboxDiagCommand(&key_, "version", output, &size, &status), kQvsOk);
    EXPECT_STREQ(output, "firmware 17.00.03.00\n");
    EXPECT_EQ(size, std::strlen(output));

    // Nine bytes hold eight characters plus the terminator; the 'x' fill shows the terminator was
    // really written.
    char small[9];
    std::memset(small, 'x', sizeof small);
    size = sizeof small;
    ASSERT_EQ(QvsLib2ToolboxDiagCommand(&key_, "version", small, &size, &status), kQvsOk);
    EXPECT_STREQ(small, "firmware");
    EXPECT_EQ(size, 8u);
}

// A recordSize one byte short is rejected before anything is sent.
TEST_F(ServicesTest, SmpReportGeneralFromTheExpanderOnly) {
    const emu::Adapter& model = emulator_->model().adapters[0];
    uint8_t request[8] = {0x40, 0x00};
    uint8_t response[64] = {};
    SmpPassthrough rec{};
    rec.recordSize = sizeof rec - 1;
    rec.sasAddress = model.expanders[0].sasAddress;
    rec.request = request;
    rec.requestLength = sizeof request;
    rec.response = response;
    rec.responseCapacity = sizeof response;
    EXPECT_EQ(QvsLib2SmpPassthrough(&key_, &rec), kQvsBadRecordSize);
    EXPECT_EQ(g_counter.functions.size(), 0u);

    rec.recordSize = sizeof rec;
    ASSERT_EQ(QvsLib2SmpPassthrough(&key_, &rec), kQvsOk);
    // The expander's 32-byte response holds its phy count at byte 9.
    EXPECT_EQ(rec.responseLength, 32u);
    EXPECT_EQ(response[0], 0x41);
    EXPECT_EQ(response[2], 0x00);  // accepted
    EXPECT_EQ(response[9], model.expanders[0].phyCount);

    // A drive's SAS address is sent, and the firmware refuses it with IOCStatus 0x0090.
    rec.sasAddress = model.devices[1].sasAddress;  // a drive
    EXPECT_EQ(QvsLib2SmpPassthrough(&key_, &rec), kQvsFailed);
    EXPECT_EQ(rec.status.iocStatus, 0x0090);
}

TEST_F(ServicesTest, SasIoUnitControlOperationsAndTheirParameters) {
    namespace io = svc::iounit;
    // Each case gives the operation, its parameter, the expected status and how many requests
    // reach the transport; 0 sent means the library refused it itself.
    struct Case {
        uint8_t operation;
        uint32_t parameter;
        QvsLib2Status expected;
        size_t sent;
    };
    const Case cases[] = {
        {io::kPhyLinkReset, 3, kQvsOk, 1},
        {io::kPhyHardReset, 8, kQvsFailed, 1},          // the adapter has phys 0-7
        {io::kPhyClearErrorLog, 0x100, kQvsInvalidArgument, 0},
        {io::kRemoveDevice, 11, kQvsOk, 1},
        {io::kEnableDeviceLed, 0x7777, kQvsFailed, 1},  // no such handle
        {io::kRescanDevices, 0, kQvsOk, 1},
        {5, 0, kQvsInvalidArgument, 0},
        {0x85, 0, kQvsFailed, 1},  // passed unchecked, refused by the firmware
    };
    for (const Case& c : cases) {
        // Cleared on every pass so each case's count is its own.
        g_counter.functions.clear();
        QvsLib2LastStatus status{};
        EXPECT_EQ(QvsLib2SasIoUnitControl(&key_, c.operation, c.parameter, &status), c.expected)
            << "operation " << int(c.operation);
        EXPECT_EQ(g_counter.functions.size(), c.sent) << "operation " << int(c.operation);
    }
    // Adapter 1 belongs to the second series, for which the library refuses this service without
    // sending anything.
    const uint32_t secondSeries = Adapter(1)->id.key;
    ASSERT_TRUE(Adapter(1)->secondSeries);
    g_counter.functions.clear();
    EXPECT_EQ(QvsLib2SasIoUnitControl(&secondSeries, io::kPhyLinkReset, 0, nullptr), kQvsNotOffered);
    EXPECT_EQ(g_counter.functions.size(), 0u);
}

// A target can be named by its number or by the device key; responseCode is primed with 0xEE so
// that a reply left unwritten would show.
TEST_F(ServicesTest, TaskManagementByTargetOrKey) {
    DeviceObject* d = Adapter(0)->devices;
    ASSERT_NE(d, nullptr);
    TaskManagementReply reply{};
    reply.responseCode = 0xEE;
    ASSERT_EQ(QvsLib2TaskManagement(&key_, nullptr, d->target, 0, svc::task::kLogicalUnitReset, 0, &reply), kQvsOk);
    EXPECT_EQ(reply.responseCode, svc::task::kResponseComplete);
    EXPECT_EQ(reply.terminationCount, 0u);
    EXPECT_EQ(reply.status.flags, 0u);
    EXPECT_EQ(QvsLib2TaskManagement(&key_, &d->id.key, 0, 0, svc::task::kTargetReset, 0, &reply), kQvsOk);

    // Target 999, LUN 1 on a real target and the task types 0, 4 and 11 are each rejected before
    // any request goes out.
    g_counter.functions.clear();
    EXPECT_EQ(QvsLib2TaskManagement(&key_, nullptr, 999, 0, svc::task::kAbortTaskSet, 0, &reply), kQvsNoSuchTarget);
    EXPECT_EQ(QvsLib2TaskManagement(&key_, nullptr, d->target, 1, svc::task::kAbortTaskSet, 0, &reply),
              kQvsNoSuchTarget);
    for (uint8_t type : {0, 4, 11}) {
        EXPECT_EQ(QvsLib2TaskManagement(&key_, &d->id.key, 0, 0, type, 0, &reply), kQvsInvalidTaskType) << int(type);
    }
    EXPECT_EQ(g_counter.functions.size(), 0u);
}

// In the default configuration, handle 286 is an active volume and 285 is an inactive one.
TEST_F(ServicesTest, ActivationOnlyForAnInactiveVolume) {
    VolumeObject* active = VolumeWithHandle(286);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(QvsLib2ActivateVolume(&active->id.key), kQvsVolumeNotInactive);

    VolumeObject* inactive = VolumeWithHandle(285);
    ASSERT_NE(inactive, nullptr);
    EXPECT_EQ(QvsLib2ActivateVolume(&inactive->id.key), kQvsOk);
}

class EventsTest : public ServicesTest {
protected:
    // Swaps the global transport for the one the counting transport wraps, so the event services
    // can reach the emulator's log.
    void UseRealTransport() { g_transport = g_counter.real; }
};

TEST_F(EventsTest, TransportWithoutEventsDoesNotOfferThem) {
    // The counting transport passes only the exchange services through (and
    // the message unit has no driver that would keep events).
    EventRecord event{};
    EXPECT_EQ(QvsLib2GetEvent(&key_, &event), kQvsNotOffered);
}

// The driver's event log, which only the Linux library reaches.
#if !QUILLARC_PROFILE_DIRECT
TEST_F(EventsTest, EachLoggedEventIsDeliveredOnceInOrder) {
    // Each of the four log entries comes back once, in order: sequence as context, timestamp at
    // byte 0, code at byte 12 and the entry's data from byte 16.
    UseRealTransport();
    const std::vector<emu::LogEntry> log = emulator_->model().adapters[0].log;
    ASSERT_EQ(log.size(), 4u);
    for (const emu::LogEntry& entry : log) {
        EventRecord event{};
        ASSERT_EQ(QvsLib2GetEvent(&key_, &event), kQvsOk);
        EXPECT_EQ(event.context, entry.sequence);
        EXPECT_EQ(wire::Get32(event.data, 0), entry.timestamp);
        EXPECT_EQ(wire::Get16(event.data, 12), entry.code);
        EXPECT_EQ(0, std::memcmp(event.data + 16, entry.data.data(), entry.data.size()));
    }
    EventRecord event{};
    EXPECT_EQ(QvsLib2GetEvent(&key_, &event), kQvsNoEvent);

    // Another context starts from the oldest again.
    ASSERT_EQ(QvsLib2Init(), kQvsOk);
    uint32_t count = 0;
    QvsLib2GetAdapterCount(&count, kDiscoveryOptions);
    const uint32_t key = Adapter(0)->id.key;
    ASSERT_EQ(QvsLib2GetEvent(&key, &event), kQvsOk);
    EXPECT_EQ(event.context, log[0].sequence);
}

// At first the log holds 4 entries of 50, with every type in the first word enabled; enabling none
// leaves nothing held and nothing to deliver.
TEST_F(EventsTest, DisabledEventTypesAreNotReported) {
    UseRealTransport();
    EventQuery query{};
    ASSERT_EQ(QvsLib2QueryEvents(&key_, &query), kQvsOk);
    EXPECT_EQ(query.entriesHeld, 4u);
    EXPECT_EQ(query.logCapacity, 50u);
    EXPECT_EQ(query.types[0], 0xFFFFFFFFu);

    const uint32_t none[kEventTypeWords] = {};
    ASSERT_EQ(QvsLib2EnableEvents(&key_, none), kQvsOk);
    ASSERT_EQ(QvsLib2QueryEvents(&key_, &query), kQvsOk);
    EXPECT_EQ(query.entriesHeld, 0u);
    EXPECT_EQ(query.types[0], 0u);
    EventRecord event{};
    EXPECT_EQ(QvsLib2GetEvent(&key_, &event), kQvsNoEvent);
}
#endif

}  // namespace
