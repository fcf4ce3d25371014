// The host test platform of the direct programs: the five platform
// operations over the emulated controller's message-unit face, and a PCI
// walk over its adapters. Buffers get device addresses of their own, apart
// from their host addresses, so a transport that hands the controller a
// host pointer is caught; waits advance the face's clock instead of
// sleeping, so timeouts run in no time and still count their polls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "emu/emu.h"
#include "emu/message_unit/message_unit.h"
#include "transport/direct/platform_ops.h"

namespace directhost {

struct RegisterAccess {
    bool write;
    size_t adapter;
    uint32_t offset;
    uint32_t value;
};

// Where the host platform puts device addresses: above 4 GB for the UEFI
// program (so the upper address halves matter), below for DOS.
constexpr uint64_t kUefiDeviceBase = 0x0000000120000000ull;
constexpr uint64_t kDosDeviceBase = 0x0000000000400000ull;

class HostMachine : public emu::BusMemory {
public:
    HostMachine(emu::Emulator& emulator, uint64_t deviceBase);
    ~HostMachine() override;

    emu::MessageUnit& Unit(size_t adapter) { return *units_.at(adapter); }
    PalAdapter* Window(size_t adapter);
    size_t AdapterCount() const { return units_.size(); }

    // Test controls.
    bool tracing = false;
    std::vector<RegisterAccess> trace;
    // Consulted before every register access; true makes it fail untouched.
    std::function<bool(const RegisterAccess&)> failRegister;
    // Consulted after every register read and after every write of the
    // controller into host memory: may change what the transport sees.
    std::function<void(const RegisterAccess&, uint32_t* value)> alterRead;
    std::function<void(uint64_t deviceAddress, uint8_t* bytes, size_t length)> alterDeviceWrite;
    // The allocation with this number (0 = the first) fails; -1: none.
    long failDmaAllocation = -1;
    uint64_t dmaAllocations = 0;
    uint64_t stalls = 0;
    uint64_t stalledUs = 0;
    size_t LiveDmaAreas() const { return areas_.size(); }
    // Whether a host pointer lies inside a live DMA area.
    bool InsideDmaArea(const void* host) const;

    // The platform operations (the Pal functions forward here).
    bool RegRead(size_t adapter, uint32_t offset, uint32_t* value);
    bool RegWrite(size_t adapter, uint32_t offset, uint32_t value);
    bool DmaAlloc(uint32_t size, uint64_t* device, void** host);
    void DmaFree(uint64_t device);
    void Stall(uint32_t microseconds);
    uint32_t WalkPci(uint32_t discoveryFlags);

    bool Read(uint64_t deviceAddress, void* to, size_t length) override;
    bool Write(uint64_t deviceAddress, const void* from, size_t length) override;

private:
    struct Area {
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t size;
    };
    uint8_t* Reach(uint64_t deviceAddress, size_t length);

    emu::Emulator& emulator_;
    std::vector<std::unique_ptr<emu::MessageUnit>> units_;
    std::vector<struct PalAdapterSlot*> windows_;
    std::map<uint64_t, Area> areas_;                      // by device address
    std::map<uint32_t, std::vector<uint64_t>> freed_;     // device ranges to reuse, by size
    uint64_t nextDevice_;
};

}  // namespace directhost
