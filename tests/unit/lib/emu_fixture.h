// The library in-process against the emulated controller: the interposer
// serves the control nodes, and a counting transport around the real one
// records which functions each operation sends (tests/direct/library_fixture.h
// is the same fixture over the message unit).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "emu/interpose/interpose.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/context.h"
#include "lib/objects.h"
#include "lib/transport.h"
#include "tests/unit/lib/counting_transport.h"
#include "transport/linux/driver_nodes.h"

namespace libtest {

// The driver node calls, counted beside the requests.
inline const DriverNodeOps* g_realDriver = nullptr;

inline int CountOpen(const char* path) {
    ++g_counter.opens;
    return g_realDriver->openNode(path);
}
inline QvsLib2Status CountQuery(int node, uint32_t ioc, DriverAdapterRecord* out) {
    return g_realDriver->queryAdapter(node, ioc, out);
}
inline void CountClose(int node) { g_realDriver->closeNode(node); }
inline const DriverNodeOps kCountingDriver = {CountOpen, CountQuery, CountClose};

class EmulatedLibraryTest : public ::testing::Test {
protected:
    // An empty topology text means the built-in default topology.
    void Start(const std::string& topology = "") {
        emulator_ = topology.empty() ? std::shared_ptr<emu::Emulator>(emu::Emulator::FromDefaultTopology())
                                     : std::shared_ptr<emu::Emulator>(emu::Emulator::FromTopologyText(topology));
        emu::InstallEmulator(emulator_);
        if (g_counter.real == nullptr) g_counter.real = g_transport;
        if (g_realDriver == nullptr) g_realDriver = g_driverNodes;
        g_transport = &kCountingTransport;
        g_driverNodes = &kCountingDriver;
        ASSERT_EQ(QvsLib2Init(), kQvsOk);
        discovery_ = QvsLib2GetAdapterCount(&adapterCount_, kDiscoveryOptions);
        g_counter.functions.clear();
        g_counter.opens = 0;
    }
    void TearDown() override {
        if (g_counter.real != nullptr) g_transport = g_counter.real;
        if (g_realDriver != nullptr) g_driverNodes = g_realDriver;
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
