// A scripted stand-in for the transport: one adapter on IOC number 0 whose
// firmware answers IOC Facts, and every other request with the reply the
// test has set.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/context.h"
#include "lib/objects.h"
#include "lib/transport.h"
#include "transport/linux/driver_nodes.h"

namespace fake {

// A scripted reply says its own length (its size, in 4-byte words) unless
// its length byte is set: a reply cut short sets the length it claims.
struct Script {
    QvsLib2Status transportStatus = kQvsOk;
    std::vector<uint8_t> reply;  // copied into the caller's reply buffer
    std::vector<std::vector<uint8_t>> replies;  // when set, one per request in turn, before reply
    int requests = 0;
};

inline Script g_script;

inline QvsLib2Status Issue(const TransportAdapter&, QvsLib2Request& r) {
    ++g_script.requests;
    const uint8_t function = static_cast<const uint8_t*>(r.requestFrame)[3];
    if (function == 0x03) {
        std::memset(r.reply, 0, r.replyCapacity);
        wire::Put16(r.reply, 0, 0x0200);
        wire::Put8(r.reply, 2, static_cast<uint8_t>(r.replyCapacity / 4));
        return kQvsOk;
    }
    if (g_script.transportStatus != kQvsOk) return g_script.transportStatus;
    std::vector<uint8_t> reply = g_script.reply;
    if (!g_script.replies.empty()) {
        reply = g_script.replies.front();
        g_script.replies.erase(g_script.replies.begin());
    }
    if (reply.size() > 2 && reply[2] == 0) reply[2] = static_cast<uint8_t>(std::min<size_t>(reply.size() / 4, 0xFF));
    const size_t n = std::min<size_t>(reply.size(), r.replyCapacity);
    if (n > 0) std::memcpy(r.reply, reply.data(), n);
    return kQvsOk;
}
inline int Open(const char* path) { return std::strcmp(path, "/dev/qvs3ctl") == 0 ? 3 : -1; }
inline QvsLib2Status Query(int, uint32_t ioc, DriverAdapterRecord* out) {
    if (ioc != 0) return kQvsIoctlFailed;
    *out = DriverAdapterRecord{};
    out->pciDeviceId = 0x0C21;
    return kQvsOk;
}
inline void Close(int) {}
inline QvsLib2Status Map(const TransportAdapter&, uint32_t*, uint32_t*, uint16_t*) { return kQvsFailed; }

inline const QvsLib2Transport kTransport = {Issue, Map};
inline const DriverNodeOps kDriver = {Open, Query, Close};

// Swaps the fake in for the life of a test and discovers its adapter.
class FakeTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_transport;
        savedDriver_ = g_driverNodes;
        g_transport = &kTransport;
        g_driverNodes = &kDriver;
        g_script = Script{};
        ASSERT_EQ(QvsLib2Init(), kQvsOk);
        uint32_t count = 0;
        QvsLib2GetAdapterCount(&count, kDiscoveryOptions);
        ASSERT_EQ(count, 1u);
        adapterKey_ = g_library->adapters->id.key;
    }
    void TearDown() override {
        g_transport = saved_;
        g_driverNodes = savedDriver_;
    }

    uint32_t adapterKey_ = 0;

private:
    const QvsLib2Transport* saved_ = nullptr;
    const DriverNodeOps* savedDriver_ = nullptr;
};

}  // namespace fake
