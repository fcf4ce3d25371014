// The protected-mode PCI BIOS: found through the BIOS32 service directory,
// then called with a function number and a register set.
#pragma once

#include <stdint.h>

namespace pcibios {

constexpr uint8_t kSuccessful = 0x00;
constexpr uint8_t kDeviceNotFound = 0x86;
constexpr uint8_t kFailedWithoutCode = 0xFF;  // carry set, AH 0
constexpr uint8_t kNoBios = 0xFE;             // no entry known

// Finds the entry (result 0) or forgets it (result 0xFE). The version and
// last bus are of no use to discovery; they are handed out for diagnostics.
struct InstallationCheck {
    uint8_t major;
    uint8_t minor;
    uint8_t lastBus;
};
uint8_t FindPciBios(InstallationCheck* found);
// The entry found last (0 when none), and a way to set it for tests.
uint32_t Entry();
void ForgetEntry();

// Status in AH; bus and device-and-function of the index-th function with
// these IDs.
uint8_t FindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, uint8_t* bus, uint8_t* devFn);
uint8_t ReadConfig8(uint8_t bus, uint8_t devFn, uint16_t offset, uint8_t* value);
uint8_t ReadConfig16(uint8_t bus, uint8_t devFn, uint16_t offset, uint16_t* value);
uint8_t ReadConfig32(uint8_t bus, uint8_t devFn, uint16_t offset, uint32_t* value);

}  // namespace pcibios
