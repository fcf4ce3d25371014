// What the DOS program asks of the machine beneath it: the DPMI host, the
// BIOS and DOS. Everything above this header is the program's own code; a
// real build implements these with the extender's far calls and software
// interrupts, and the host program with a stand-in machine (emu/dos).
#pragma once

#include <stdint.h>

// The general registers of one call; carry is the flag on return.
struct MachineRegisters {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
    uint32_t esi;
    uint32_t edi;
    uint32_t carry;
};

// Loads and stores at a linear address: the BIOS area below 1 MB, the page
// tables at 0xFFC00000 and mapped register windows.
uint8_t MachineRead8(uint32_t linear);
uint32_t MachineRead32(uint32_t linear);
void MachineWrite32(uint32_t linear, uint32_t value);

// A far call in the flat code segment to a BIOS32 or PCI BIOS entry point.
void MachineFarCall(uint32_t entry, MachineRegisters* registers);

// A software interrupt: 0x21 (DOS) or 0x31 (DPMI).
void MachineInterrupt(uint8_t vector, MachineRegisters* registers);

// Control register 0 (bit 31: paging on).
uint32_t MachineReadCr0(void);

// The selector in DS, whose base DPMI 0x0006 reports.
uint16_t MachineDataSelector(void);

// The linear address of a byte of the program's data segment, given its
// base (DPMI 0x0006): a flat data pointer is an offset into that segment.
inline uint32_t MachineLinear(uint32_t segmentBase, const void* data) {
    return segmentBase + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
}
