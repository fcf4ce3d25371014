// Register windows and the register access of the DOS program: a 32-bit load
// or store in the mapped window, which cannot fail.
#include "platform/dos/register_window.h"

#include "platform/dos/machine.h"
#include "platform/pal.h"

namespace {

constexpr uint8_t kDpmi = 0x31;
constexpr uint16_t kMapPhysical = 0x0800;
constexpr uint32_t kPageMask = 0xFFF;
// Every window spans 1 MB from the register BAR.
constexpr uint32_t kWindowBytes = 0x100000;

}  // namespace

uint32_t DpmiMapPhysical(uint32_t physical, uint32_t size) {
    MachineRegisters r{};
    r.eax = kMapPhysical;
    // DPMI 0x0800 takes the physical address in BX:CX and the size in SI:DI and returns the linear
    // address in BX:CX; 0xFEB01000 splits into BX 0xFEB0 and CX 0x1000.
    r.ebx = physical >> 16;
    r.ecx = physical & 0xFFFF;
    r.esi = size >> 16;
    r.edi = size & 0xFFFF;
    MachineInterrupt(kDpmi, &r);
    if (r.carry != 0) return 0;
    return (r.ebx & 0xFFFF) << 16 | (r.ecx & 0xFFFF);
}

PalAdapter* MapRegisterWindow(uint32_t registerBar, uint32_t pciLocation) {
    const uint32_t offset = registerBar & kPageMask;
    // Mapping starts at the page boundary, so the size grows by the BAR's offset in its page: BAR
    // 0xFEB01800 maps 0xFEB01000 for 0x100800 bytes and the window is linear + 0x800.
    const uint32_t linear = DpmiMapPhysical(registerBar & ~kPageMask, kWindowBytes + offset);
    if (linear == 0) return nullptr;
    auto* adapter = static_cast<PalAdapter*>(PalMalloc(sizeof(PalAdapter)));
    if (adapter == nullptr) return nullptr;
    adapter->registerBar = registerBar;
    adapter->window = linear + offset;
    adapter->pciLocation = pciLocation;
    return adapter;
}

bool PalRegRead32(PalAdapter* adapter, uint32_t offset, uint32_t* value) {
    *value = MachineRead32(adapter->window + offset);
    return true;
}

bool PalRegWrite32(PalAdapter* adapter, uint32_t offset, uint32_t value) {
    MachineWrite32(adapter->window + offset, value);
    return true;
}
