// The emulated message unit driven register by register, without the
// transport: what the firmware does with the key, the reset and the
// handshake whatever a host does.
#include <gtest/gtest.h>

#include "emu/emu.h"
#include "tests/direct/host_machine.h"

namespace {

// Drives one emulated message unit directly through its registers, with no transport between. The
// fixture builds the emulator from the default topology, puts a host machine at the UEFI device
// base over it and takes adapter 0's unit. Key writes its values to the diagnostic key register in
// the given order, and State reads the top four bits of Doorbell.
constexpr uint32_t kDoorbell = 0x00;
constexpr uint32_t kDiagKey = 0x04;
constexpr uint32_t kDiagControl = 0x08;
constexpr uint32_t kIntStatus = 0x30;

class Face : public ::testing::Test {
protected:
    std::unique_ptr<emu::Emulator> emulator_ = emu::Emulator::FromDefaultTopology();
    directhost::HostMachine machine_{*emulator_, directhost::kUefiDeviceBase};
    emu::MessageUnit& unit_ = machine_.Unit(0);

    void Key(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) unit_.Write(kDiagKey, v);
    }
    uint32_t State() { return unit_.Read(kDoorbell) >> 28; }
};

TEST_F(Face, OnlyTheWholeKeyInOrderUnlocks) {
    // The last two values come swapped, so bit 0x80 of DiagControl stays clear.
    Key({0xF, 0x4, 0xB, 0x2, 0x7, 0x9, 0xD});
    EXPECT_EQ(unit_.Read(kDiagControl) & 0x80, 0u);
    unit_.Write(kDiagControl, 0x04);  // locked: no reset
    EXPECT_EQ(State(), 2u);
    // A stray value ahead of the whole ordered key still unlocks.
    Key({0x3, 0xF, 0x4, 0xB, 0x2, 0x7, 0xD, 0x9});
    EXPECT_EQ(unit_.Read(kDiagControl) & 0x80, 0x80u);
}

TEST_F(Face, ResetTakesItsTimeThenAnnouncesReady) {
    Key({0xF, 0x4, 0xB, 0x2, 0x7, 0xD, 0x9});
    unit_.Write(kDiagControl, 0x84);
    EXPECT_EQ(unit_.Read(kDiagControl) & 0x04, 0x04u);
    EXPECT_EQ(State(), 0u);
    // After 120000 the reset bit has cleared but booting goes on; 400000 more reaches state 1.
    unit_.Advance(120000);
    EXPECT_EQ(unit_.Read(kDiagControl), 0u);  // bit clear, write enable gone
    EXPECT_EQ(State(), 0u);                   // still booting
    unit_.Advance(400000);
    EXPECT_EQ(State(), 1u);
    EXPECT_EQ(unit_.Read(kIntStatus) & 0x1, 0x1u);
}

TEST_F(Face, HandshakeOutsideReadyOrOperationalIsIgnored) {
    // Set on the model, not through a register.
    emulator_->model().adapters[0].iocState = emu::IocState::Fault;
    unit_.Write(kDoorbell, 0x42030000);
    EXPECT_EQ(unit_.Read(kDoorbell) & 0x08000000, 0u);
    EXPECT_EQ(unit_.Read(kIntStatus), 0u);
    EXPECT_EQ(State(), 4u);
}

TEST_F(Face, UnknownRegistersReadZero) {
    EXPECT_EQ(unit_.Read(0x34), 0u);
    EXPECT_EQ(unit_.Read(0x100), 0u);
    // A write to an unknown register leaves the state at 2.
    unit_.Write(0x100, 0xFFFFFFFF);
    EXPECT_EQ(State(), 2u);
}

}  // namespace
