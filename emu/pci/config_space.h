// The configuration space of an emulated controller, built in one place for
// every stand-in that serves it (the UEFI firmware's PCI I/O instances, the
// DOS machine's PCI BIOS): identity and class from the topology, the BAR
// dwords wherever that stand-in puts the controller's windows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "emu/layouts/pci_config.h"
#include "emu/model/model.h"

namespace emu {

using PciConfigSpace = uint8_t[layout::pci_config::kSize];
using PciBars = uint32_t[layout::pci_config::kBarCount];

inline void PutConfig16(PciConfigSpace& config, size_t at, uint16_t value) {
    config[at] = static_cast<uint8_t>(value);
    config[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void PutConfig32(PciConfigSpace& config, size_t at, uint32_t value) {
    PutConfig16(config, at, static_cast<uint16_t>(value));
    PutConfig16(config, at + 2, static_cast<uint16_t>(value >> 16));
}

inline uint16_t GetConfig16(const PciConfigSpace& config, size_t at) {
    return static_cast<uint16_t>(config[at] | config[at + 1] << 8);
}

inline uint32_t GetConfig32(const PciConfigSpace& config, size_t at) {
    return GetConfig16(config, at) | static_cast<uint32_t>(GetConfig16(config, at + 2)) << 16;
}

// A SAS controller, a mass-storage function.
inline void BuildControllerConfig(const PciIdentity& pci, const PciBars& bars, PciConfigSpace& config) {
    namespace cfg = layout::pci_config;
    for (uint8_t& byte : config) byte = 0;
    PutConfig16(config, cfg::kVendorId, pci.vendorId);
    PutConfig16(config, cfg::kDeviceId, pci.deviceId);
    config[cfg::kRevision] = pci.revision;
    config[cfg::kSubclass] = cfg::kSubclassSas;
    config[cfg::kClass] = cfg::kClassMassStorage;
    for (size_t k = 0; k < cfg::kBarCount; ++k) PutConfig32(config, cfg::Bar(k), bars[k]);
    PutConfig16(config, cfg::kSubsystemVendorId, pci.subsystemVendorId);
    PutConfig16(config, cfg::kSubsystemId, pci.subsystemDeviceId);
}

}  // namespace emu
