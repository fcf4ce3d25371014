// Builders of the pages the firmware derives from its state, and the
// address forms they share.
#pragma once

#include "emu/pages/page_table.h"

namespace emu {

inline uint32_t AddressForm(uint32_t address) { return address >> 28; }

// The element after `previous` in a list kept in key order; `start` (0xFFFF
// or 0xFF) asks for the first one.
template <typename T, typename Key>
const T* NextAfter(const std::vector<T>& items, uint32_t previous, uint32_t start, Key key) {
    for (const auto& item : items)
        if (previous == start || key(item) > previous) return &item;
    return nullptr;
}

PageResult BuildIoUnitPage7(const Adapter&, uint32_t);
PageResult BuildLogPage0(const Adapter&, uint32_t);
uint16_t WriteLogPage0(Adapter&, uint32_t, const Bytes&);

PageResult BuildSasIoUnitPage0(const Adapter&, uint32_t);
PageResult BuildSasExpanderPage0(const Adapter&, uint32_t);
PageResult BuildSasExpanderPage1(const Adapter&, uint32_t);
PageResult BuildSasDevicePage0(const Adapter&, uint32_t);
PageResult BuildSasDevicePage1(const Adapter&, uint32_t);
PageResult BuildSasPhyPage0(const Adapter&, uint32_t);
PageResult BuildSasPhyPage1(const Adapter&, uint32_t);
PageResult BuildSasEnclosurePage0(const Adapter&, uint32_t);

PageResult BuildRaidVolumePage0(const Adapter&, uint32_t);
PageResult BuildRaidVolumePage1(const Adapter&, uint32_t);
PageResult BuildRaidPhysDiskPage0(const Adapter&, uint32_t);
PageResult BuildRaidPhysDiskPage1(const Adapter&, uint32_t);
PageResult BuildRaidConfigPage0(const Adapter&, uint32_t);

// SAS device information word of a device, as SAS device page 0 reports it.
uint32_t DeviceInfoWord(const Device& d);

}  // namespace emu
