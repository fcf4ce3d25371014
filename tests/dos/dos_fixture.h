// The DOS program's platform layer and library on a stand-in machine of its
// own, built from a topology and a set of machine faults.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emu/dos/dos_machine.h"
#include "emu/emu.h"
#include "lib/api/teardown.h"

namespace dostest {

class DosTest : public ::testing::Test {
protected:
    void Start(const std::string& topology = "", emu::DosFaults faults = {}) {
        emulator_ = topology.empty() ? emu::Emulator::FromDefaultTopology() : emu::Emulator::FromTopologyText(topology);
        emulator_->FixClock(100);
        machine_ = std::make_unique<emu::DosMachine>(*emulator_, faults);
    }
    void TearDown() override { QvsLib2Teardown(); }

    std::unique_ptr<emu::Emulator> emulator_;
    std::unique_ptr<emu::DosMachine> machine_;
};

}  // namespace dostest
