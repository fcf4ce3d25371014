// The emulated controller behind the host test platform, with the direct
// program's transport and library compiled for this test's profile.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emu/emu.h"
#include "lib/api/teardown.h"
#include "platform/common/build_profile.h"
#include "tests/direct/host_machine.h"
#include "transport/direct/message_unit.h"
#include "transport/direct/mu_profile.h"

namespace directtest {

class DirectTest : public ::testing::Test {
protected:
    void Start(const std::string& topology = "") {
        emulator_ = topology.empty() ? emu::Emulator::FromDefaultTopology() : emu::Emulator::FromTopologyText(topology);
        emulator_->FixClock(100);
        machine_ = std::make_unique<directhost::HostMachine>(
            *emulator_, profile::kUefi ? directhost::kUefiDeviceBase : directhost::kDosDeviceBase);
    }
    void SetUp() override { Start(); }
    void TearDown() override {
        QvsLib2Teardown();
        for (MuAdapter& mu : adapters_) MuRelease(mu);
    }

    // A transport-level adapter of its own (no library) on emulated adapter i.
    MuAdapter& Mu(size_t i) {
        MuAdapter& mu = adapters_[i];
        mu.window = machine_->Window(i);
        mu.currentGeneration = true;
        return mu;
    }
    // Probed and initialised, as the library would leave it.
    MuAdapter& Started(size_t i) {
        MuAdapter& mu = Mu(i);
        EXPECT_EQ(MuProbe(mu), kQvsOk);
        EXPECT_EQ(MuInitialize(mu, 0), kQvsOk);
        return mu;
    }
    emu::Adapter& Model(size_t i) { return emulator_->model().adapters.at(i); }

    std::unique_ptr<emu::Emulator> emulator_;
    std::unique_ptr<directhost::HostMachine> machine_;
    MuAdapter adapters_[2] = {};
};

}  // namespace directtest
