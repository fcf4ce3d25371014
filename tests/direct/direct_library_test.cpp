// The library on the message-unit transport: discovery over the PCI walk,
// the first information completion that starts the message unit, the
// adapter record of the direct programs, device numbering and teardown.
#include <cstring>
#include <functional>

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/context.h"
#include "tests/direct/direct_fixture.h"

namespace directtest {
namespace {

class DirectLibrary : public DirectTest {
protected:
    QvsLib2Status Discover(uint32_t flags = kDiscoveryOptions) {
        EXPECT_EQ(QvsLib2Init(), kQvsOk);
        count_ = 0;
        return QvsLib2GetAdapterCount(&count_, flags);
    }
    uint64_t Exchanges() {
        uint64_t n = 0;
        for (size_t i = 0; i < machine_->AdapterCount(); ++i) {
            n += machine_->Unit(i).RequestsServed() + machine_->Unit(i).HandshakesServed();
        }
        return n;
    }
    uint32_t count_ = 0;
};

TEST_F(DirectLibrary, RecordHasNoHostNameAndComesFromPciAndFacts) {
    static_assert(sizeof(AdapterInfo) == 368, "the direct programs' adapter record");
    ASSERT_EQ(Discover(), kQvsOk);
    EXPECT_EQ(count_, 2u);
    AdapterInfo info{};
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsOk);
    EXPECT_EQ(info.firmwareVersion, Model(0).firmwareVersion);
    EXPECT_EQ(info.pciDeviceId, 0x0C21u);
    EXPECT_EQ(info.subsystemDeviceId, 0x3101u);
    EXPECT_EQ(info.hardwareRevision, 2u);
    EXPECT_EQ(info.pciLocation, 3u << 8);
    EXPECT_EQ(info.adapterType, 6u);
    EXPECT_EQ(info.irEnabled, 1u);
    EXPECT_EQ(info.biosVersion, Model(0).biosVersion);
    EXPECT_EQ(info.controllerName[0], '\0');
    EXPECT_EQ(info.driverVersion[0], '\0');
    EXPECT_EQ(info.noDriver, 0u);
}

// Without a driver there is no driver's record to give, and none is made up.
TEST_F(DirectLibrary, NoDriverRecordWithoutADriver) {
    ASSERT_EQ(Discover(), kQvsOk);
    AdapterInfo info{};
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsOk);
    DriverRecord record{};
    EXPECT_EQ(QvsLib2GetDriverRecord(&info.adapterKey, &record), kQvsNotOffered);
    EXPECT_EQ(record.node[0], '\0');
}

TEST_F(DirectLibrary, SecondCompletionIsAPlainCopy) {
    ASSERT_EQ(Discover(), kQvsOk);
    AdapterInfo first{}, second{};
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &first, sizeof first), kQvsOk);
    const uint64_t exchanges = Exchanges();
    const uint32_t key = first.adapterKey;
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, &key, &second, sizeof second), kQvsOk);
    EXPECT_EQ(Exchanges(), exchanges);
    EXPECT_EQ(0, memcmp(&first, &second, sizeof first));
}

// IOC Facts answered only after the library gave up on them: Port Facts,
// asked next, gets its own answer, and so does everything after it.
TEST_F(DirectLibrary, LateFactsAnswerNoOtherRequest) {
    ASSERT_EQ(Discover(), kQvsOk);
    AdapterInfo info{};
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsOk);
    emu::FaultRule late;
    late.function = 0x03;
    late.count = 1;
    late.lateReply = 0;
    Model(0).faults.push_back(late);
    uint8_t facts[68] = {};
    uint32_t size = sizeof facts;
    EXPECT_EQ(QvsLib2GetIocFacts(&info.adapterKey, facts, &size, nullptr), mu::kBuild.replyTimeout);
    uint8_t port[28] = {};
    size = sizeof port;
    ASSERT_EQ(QvsLib2GetPortFacts(&info.adapterKey, 0, port, &size, nullptr), kQvsOk);
    EXPECT_EQ(port[3], 0x05);
    size = sizeof facts;
    ASSERT_EQ(QvsLib2GetIocFacts(&info.adapterKey, facts, &size, nullptr), kQvsOk);
    EXPECT_EQ(facts[3], 0x03);
    EXPECT_EQ(wire::Get32(facts, 32), Model(0).firmwareVersion);
}

TEST_F(DirectLibrary, ShortBufferGetsOnlyItsSize) {
    ASSERT_EQ(Discover(), kQvsOk);
    AdapterInfo full{};
    uint8_t partial[sizeof(AdapterInfo)];
    memset(partial, 0xAA, sizeof partial);
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, reinterpret_cast<AdapterInfo*>(partial), 100), kQvsOk);
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &full, sizeof full), kQvsOk);
    EXPECT_EQ(0, memcmp(partial, &full, 100));
    for (size_t i = 100; i < sizeof partial; ++i) ASSERT_EQ(partial[i], 0xAA) << i;
}

TEST_F(DirectLibrary, DevicesAreNumberedZeroAndVolumesUnknown) {
    ASSERT_EQ(Discover(), kQvsOk);
    AdapterInfo info{};
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsOk);
    uint32_t devices = 0;
    ASSERT_EQ(QvsLib2GetDeviceCount(&info.adapterKey, &devices), kQvsOk);
    ASSERT_GT(devices, 0u);
    for (uint32_t i = 0; i < devices; ++i) {
        DeviceInfo d{};
        uint32_t size = sizeof d;
        ASSERT_EQ(QvsLib2GetDeviceInfo(&info.adapterKey, i, nullptr, &d, &size), kQvsOk);
        EXPECT_EQ(d.identity.bus, 0u) << i;
        EXPECT_EQ(d.identity.target, 0u) << i;
    }
    // The default machine's first volume is a foreign (inactive) one, the
    // second the active boot mirror.
    uint32_t volumes = 0;
    ASSERT_EQ(QvsLib2GetVolumeCount(&info.adapterKey, &volumes), kQvsOk);
    ASSERT_EQ(volumes, 2u);
    VolumeInfo v{};
    uint32_t size = sizeof v;
    ASSERT_EQ(QvsLib2GetVolumeInfo(nullptr, 1, &info.adapterKey, 1, &v, &size), kQvsOk);
    ASSERT_EQ(v.status.inactive, 0u);
    EXPECT_EQ(v.bus, 0xFFFFFFFFu);
    EXPECT_EQ(v.target, 0xFFFFFFFFu);
}

TEST_F(DirectLibrary, ScansSkippedMeansNoPortEnable) {
    ASSERT_EQ(Discover(0x04000005), kQvsOk);
    const uint32_t before = machine_->Unit(0).HandshakesServed();
    AdapterInfo info{};
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsOk);
    EXPECT_EQ(machine_->Unit(0).HandshakesServed() - before, 1u);  // IOC Init alone
}

// Found in FAULT at completion (UEFI leaves it unreset; in DOS it faulted
// since): listed as it is, a record without queues, devices or RAID, and
// known to be in FAULT with the firmware's code.
TEST_F(DirectLibrary, ControllerDownAtCompletion) {
    ASSERT_EQ(Discover(), kQvsOk);
    Model(0).iocState = emu::IocState::Fault;
    Model(0).faultCode = 0x2622;
    AdapterInfo info{};
    EXPECT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsAdapterDown);
    EXPECT_EQ(info.irEnabled, 0u);
    EXPECT_EQ(info.firmwareVersion, Model(0).firmwareVersion);
    EXPECT_EQ(info.biosVersion, 0u);
    EXPECT_EQ(machine_->LiveDmaAreas(), 0u);
    AdapterState state{};
    ASSERT_EQ(QvsLib2GetAdapterState(0, nullptr, &state), kQvsOk);
    EXPECT_EQ(state.state, kAdapterFault);
    EXPECT_EQ(state.faultCode, 0x2622u);
}

// One that faults after it was started: the next request fails without
// waiting for a reply that cannot come, and so does every later one.
TEST_F(DirectLibrary, ControllerFaultedWhileStartedFailsAtOnce) {
    ASSERT_EQ(Discover(), kQvsOk);
    AdapterInfo info{};
    ASSERT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsOk);
    Model(0).iocState = emu::IocState::Fault;
    Model(0).faultCode = 0x0105;
    const uint64_t stalls = machine_->stalls;
    for (int i = 0; i < 2; ++i) {
        uint8_t facts[68] = {};
        uint32_t size = sizeof facts;
        EXPECT_EQ(QvsLib2GetIocFacts(&info.adapterKey, facts, &size, nullptr), kQvsAdapterDown);
    }
    EXPECT_EQ(machine_->stalls, stalls);
    AdapterState state{};
    ASSERT_EQ(QvsLib2GetAdapterState(0, &info.adapterKey, &state), kQvsOk);
    EXPECT_EQ(state.state, kAdapterFault);
    EXPECT_EQ(state.faultCode, 0x0105u);
}

// A controller in FAULT at discovery hides none after it: the UEFI program
// leaves it as found, the DOS program's reset leaves it in FAULT.
TEST_F(DirectLibrary, ControllerDownAtDiscovery) {
    Model(0).iocState = emu::IocState::Fault;
    EXPECT_EQ(Discover(), kQvsOk);
    EXPECT_EQ(count_, 2u);
    AdapterInfo info{};
    EXPECT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsAdapterDown);
    EXPECT_EQ(info.firmwareVersion, 0u);
    EXPECT_EQ(QvsLib2GetAdapterInfo(1, nullptr, &info, sizeof info), kQvsOk);
}

// Nor does one that could not be brought up or read: it keeps its number
// and its record from the bus, is never started, and is unreadable, never
// missing. The same for the controller whose queues could not be started.
TEST_F(DirectLibrary, UnreadableControllerHidesNone) {
    const auto factsUnread = [this] { machine_->Unit(0).SetFault(emu::MuFault::NoAck); };
    const auto initRefused = [this] {
        emu::FaultRule rule;
        rule.function = 2;
        rule.iocStatus = 0x0004;
        Model(0).faults = {rule};
    };
    for (const auto& makeSick : {std::function<void()>(factsUnread), std::function<void()>(initRefused)}) {
        Start();
        makeSick();
        EXPECT_EQ(Discover(), kQvsOk);
        EXPECT_EQ(count_, 2u);
        AdapterInfo info{};
        EXPECT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsAdapterUnreadable);
        EXPECT_EQ(info.pciDeviceId, 0x0C21u);
        EXPECT_EQ(info.pciLocation, 3u << 8);
        EXPECT_EQ(QvsLib2GetAdapterInfo(0, nullptr, &info, sizeof info), kQvsAdapterUnreadable);
        uint8_t facts[68] = {};
        uint32_t size = sizeof facts;
        EXPECT_NE(QvsLib2GetIocFacts(&info.adapterKey, facts, &size, nullptr), kQvsOk);
        EXPECT_EQ(QvsLib2GetAdapterInfo(1, nullptr, &info, sizeof info), kQvsOk);
        EXPECT_EQ(info.pciDeviceId, 0x0C41u);
        QvsLib2Teardown();
    }
}

TEST_F(DirectLibrary, TeardownGivesBackEveryBuffer) {
    ASSERT_EQ(Discover(), kQvsOk);
    for (uint32_t i = 0; i < count_; ++i) {
        AdapterInfo info{};
        ASSERT_EQ(QvsLib2GetAdapterInfo(i, nullptr, &info, sizeof info), kQvsOk);
    }
    EXPECT_GT(machine_->LiveDmaAreas(), 0u);
    machine_->tracing = true;
    QvsLib2Teardown();
    EXPECT_EQ(machine_->LiveDmaAreas(), 0u);
    EXPECT_TRUE(machine_->trace.empty());
    EXPECT_EQ(g_library, nullptr);
}

}  // namespace
}  // namespace directtest
