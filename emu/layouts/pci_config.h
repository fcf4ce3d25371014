// The configuration space of an emulated PCI function, as the stand-in UEFI
// firmware and the stand-in PCI BIOS serve it: the header fields that name
// the function and place its windows. Written from the bus's layout, apart
// from the names the program reads it with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace emu::layout::pci_config {

constexpr size_t kVendorId = 0x00;           // u16
constexpr size_t kDeviceId = 0x02;           // u16
constexpr size_t kRevision = 0x08;           // u8
constexpr size_t kSubclass = 0x0A;           // u8
constexpr size_t kClass = 0x0B;              // u8
constexpr size_t kBars = 0x10;               // kBarCount u32
constexpr size_t kBarCount = 6;
constexpr size_t kSubsystemVendorId = 0x2C;  // u16
constexpr size_t kSubsystemId = 0x2E;        // u16
constexpr size_t kSize = 256;

constexpr size_t Bar(size_t index) { return kBars + 4 * index; }

constexpr uint8_t kClassMassStorage = 0x01;
constexpr uint8_t kSubclassSas = 0x07;

// Low bits of a BAR dword.
constexpr uint32_t kBarIoSpace = 0x1;
constexpr uint32_t kBarMemory64 = 0x4;
constexpr uint32_t kBarFlagBits = 0xF;

}  // namespace emu::layout::pci_config
