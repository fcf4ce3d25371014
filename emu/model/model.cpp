/*
 * Lookups over an adapter's lists and over the model's adapters. Each is a linear scan that
 * returns a pointer to the first match, or null when nothing matches. The const and non-const
 * handle searches share one template. The returned pointers point into the vectors and stop being
 * valid once that vector grows or is reordered.
 */
#include "emu/model/model.h"

#include <algorithm>

namespace emu {

namespace {
template <typename T, typename C>
T* FindByHandle(C& items, uint16_t handle) {
    for (auto& item : items)
        if (item.handle == handle) return &item;
    return nullptr;
}
}  // namespace

const Device* FindDevice(const Adapter& a, uint16_t handle) { return FindByHandle<const Device>(a.devices, handle); }
Device* FindDevice(Adapter& a, uint16_t handle) { return FindByHandle<Device>(a.devices, handle); }
const Enclosure* FindEnclosure(const Adapter& a, uint16_t handle) {
    return FindByHandle<const Enclosure>(a.enclosures, handle);
}
Enclosure* FindEnclosure(Adapter& a, uint16_t handle) { return FindByHandle<Enclosure>(a.enclosures, handle); }
const Expander* FindExpander(const Adapter& a, uint16_t handle) {
    return FindByHandle<const Expander>(a.expanders, handle);
}
const Volume* FindVolume(const Adapter& a, uint16_t handle) { return FindByHandle<const Volume>(a.volumes, handle); }
Volume* FindVolume(Adapter& a, uint16_t handle) { return FindByHandle<Volume>(a.volumes, handle); }

const PhysDisk* FindPhysDiskByNumber(const Adapter& a, uint8_t number) {
    for (const auto& pd : a.physDisks)
        if (pd.number == number) return &pd;
    return nullptr;
}

PhysDisk* FindPhysDiskByNumber(Adapter& a, uint8_t number) {
    for (auto& pd : a.physDisks)
        if (pd.number == number) return &pd;
    return nullptr;
}

const PhysDisk* FindPhysDiskByHandle(const Adapter& a, uint16_t handle) {
    return FindByHandle<const PhysDisk>(a.physDisks, handle);
}

PhysDisk* FindPhysDiskByHandle(Adapter& a, uint16_t handle) { return FindByHandle<PhysDisk>(a.physDisks, handle); }

const Device* DriveOfDisk(const Adapter& a, const PhysDisk& pd) {
    // A remembered missing drive wins over the lookup, so the disk's pages keep describing the
    // absent drive even when no device holds the handle. In that case the pointer lives inside pd.
    return pd.missingDrive ? &*pd.missingDrive : FindDevice(a, pd.handle);
}

Adapter* FindAdapter(Model& m, const std::string& node, uint32_t iocNumber) {
    // Both the node and the IOC number must match, because the same IOC number may appear under
    // different control nodes.
    for (auto& a : m.adapters)
        if (a.iocNumber == iocNumber && a.node == node) return &a;
    return nullptr;
}

const Adapter* FindAdapter(const Model& m, const std::string& node, uint32_t iocNumber) {
    for (const auto& a : m.adapters)
        if (a.iocNumber == iocNumber && a.node == node) return &a;
    return nullptr;
}

bool HiddenFromHost(const Adapter& a, uint16_t handle) {
    // Any physical disk counts, hot spares included. Without IR firmware nothing is hidden.
    return a.irFirmware && FindPhysDiskByHandle(a, handle) != nullptr;
}

}  // namespace emu
