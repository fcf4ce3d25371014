// The library in-process against the emulated controller: the interposer
// serves the control nodes, and a counting transport around the real one
// records which functions each operation sends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "emu/interpose/interpose.h"
#include "lib/context.h"
#include "lib/objects.h"
#include "lib/qvslib2.h"
#include "lib/transport.h"
#include "lib/wire.h"
#include "transport/linux/driver_nodes.h"

namespace libtest {

struct Counter {
    std::vector<uint8_t> functions;  // function byte of every request, in order
    int opens = 0;
    const QvsLib2Transport* real = nullptr;
    const DriverNodeOps* realDriver = nullptr;

    size_t Count(uint8_t function) const {
        size_t n = 0;
        for (uint8_t f : functions) n += (f == function);
        return n;
    }
};

inline Counter g_counter;

inline QvsLib2Status CountIssue(const TransportAdapter& a, QvsLib2Request& r) {
    g_counter.functions.push_back(static_cast<const uint8_t*>(r.requestFrame)[3]);
    return g_counter.real->issueRequest(a, r);
}
inline int CountOpen(const char* path) {
    ++g_counter.opens;
    return g_counter.realDriver->openNode(path);
}
inline QvsLib2Status CountQuery(int node, uint32_t ioc, DriverAdapterRecord* out) {
    return g_counter.realDriver->queryAdapter(node, ioc, out);
}
inline void CountClose(int node) { g_counter.realDriver->closeNode(node); }
inline QvsLib2Status CountMap(const TransportAdapter& a, uint32_t* b, uint32_t* t, uint16_t* h) {
    return g_counter.real->mapHandle(a, b, t, h);
}
inline const QvsLib2Transport kCountingTransport = {CountIssue, CountMap};
inline const DriverNodeOps kCountingDriver = {CountOpen, CountQuery, CountClose};

class EmulatedLibraryTest : public ::testing::Test {
protected:
    // An empty topology text means the built-in default topology.
    void Start(const std::string& topology = "") {
        emulator_ = topology.empty() ? std::shared_ptr<emu::Emulator>(emu::Emulator::FromDefaultTopology())
                                     : std::shared_ptr<emu::Emulator>(emu::Emulator::FromTopologyText(topology));
        emu::InstallEmulator(emulator_);
        if (g_counter.real == nullptr) g_counter.real = g_transport;
        if (g_counter.realDriver == nullptr) g_counter.realDriver = g_driverNodes;
        g_transport = &kCountingTransport;
        g_driverNodes = &kCountingDriver;
        ASSERT_EQ(QvsLib2Init(), kQvsOk);
        discovery_ = QvsLib2GetAdapterCount(&adapterCount_, kDiscoveryOptions);
        g_counter.functions.clear();
        g_counter.opens = 0;
    }
    void TearDown() override {
        if (g_counter.real != nullptr) g_transport = g_counter.real;
        if (g_counter.realDriver != nullptr) g_driverNodes = g_counter.realDriver;
        emu::InstallEmulator(nullptr);
    }
    uint32_t AdapterKey(uint32_t index) {
        AdapterInfo info{};
        EXPECT_EQ(QvsLib2GetAdapterInfo(index, nullptr, &info, sizeof info), kQvsOk);
        return info.adapterKey;
    }
    AdapterObject* Adapter(uint32_t index) { return AdapterAt(index); }

    std::shared_ptr<emu::Emulator> emulator_;
    uint32_t adapterCount_ = 0;
    QvsLib2Status discovery_ = kQvsFailed;
};

}  // namespace libtest
