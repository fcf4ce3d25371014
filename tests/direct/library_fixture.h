// The library against the emulated controller on the message-unit
// transport: the fixture of tests/unit/lib/emu_fixture.h over the host test
// platform, so the library's case tables run on the direct programs' build
// of it as well.
#pragma once

#include <string>

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/context.h"
#include "lib/objects.h"
#include "lib/transport.h"
#include "tests/direct/direct_fixture.h"
#include "tests/unit/lib/counting_transport.h"

namespace libtest {

class EmulatedLibraryTest : public directtest::DirectTest {
protected:
    void SetUp() override {}
    // An empty topology text means the built-in default topology.
    void Start(const std::string& topology = "") {
        DirectTest::Start(topology);
        if (g_counter.real == nullptr) g_counter.real = g_transport;
        g_transport = &kCountingTransport;
        ASSERT_EQ(QvsLib2Init(), kQvsOk);
        discovery_ = QvsLib2GetAdapterCount(&adapterCount_, kDiscoveryOptions);
        // These builds start each message unit and scan its adapter at the
        // first information completion, which opening a controller does;
        // the Linux library has done both by now.
        for (uint32_t i = 0; i < adapterCount_; ++i) AdapterKey(i);
        g_counter.functions.clear();
    }
    void TearDown() override {
        if (g_counter.real != nullptr) g_transport = g_counter.real;
        DirectTest::TearDown();
    }
    uint32_t AdapterKey(uint32_t index) {
        AdapterInfo info{};
        EXPECT_EQ(QvsLib2GetAdapterInfo(index, nullptr, &info, sizeof info), kQvsOk);
        return info.adapterKey;
    }
    AdapterObject* Adapter(uint32_t index) { return AdapterAt(index); }

    uint32_t adapterCount_ = 0;
    QvsLib2Status discovery_ = kQvsFailed;
};

}  // namespace libtest
