// SAS domain pages: IO unit phys, expanders, devices, phys and enclosures.
#include "emu/firmware_status.h"
#include "emu/pages/page_builders.h"

namespace emu {

namespace {

constexpr uint32_t kEndDevice = 0x00000001;
constexpr uint32_t kEdgeExpander = 0x00000002;
constexpr uint32_t kSmpTarget = 0x00000100;
constexpr uint32_t kSataDevice = 0x00000080;
constexpr uint32_t kSspTarget = 0x00000400;
constexpr uint32_t kDirectAttach = 0x00000800;
constexpr uint32_t kSepDevice = 0x00004000;
constexpr uint8_t kRate12G = 0x0B;

// The device or expander on the other end of one of the IOC's own phys.
struct Attached {
    uint16_t handle = 0;
    uint32_t deviceInfo = 0;
    uint8_t phy = 0;
};

Attached AttachedToIocPhy(const Adapter& a, uint8_t phy) {
    for (const auto& e : a.expanders)
        if (e.parentHandle == 0 && phy >= e.uplinkPhy && phy < e.uplinkPhy + e.uplinkWidth)
            return {e.handle, kEdgeExpander | kSmpTarget, static_cast<uint8_t>(phy - e.uplinkPhy)};
    for (const auto& d : a.devices)
        if (d.parentHandle == 0 && d.phy == phy) return {d.handle, DeviceInfoWord(d), 0};
    return {};
}

uint8_t PortOf(const Adapter& a, const Device& d) {
    if (d.parentHandle == 0) return d.phy;
    const Expander* e = FindExpander(a, d.parentHandle);
    while (e && e->parentHandle) e = FindExpander(a, e->parentHandle);
    return e ? e->uplinkPhy : 0;
}

}  // namespace

uint32_t DeviceInfoWord(const Device& d) {
    uint32_t w = kEndDevice;
    if (d.enclosureProcessor) w |= kSspTarget | kSepDevice;
    else if (d.protocol == Protocol::Sata) w |= kSataDevice;
    else w |= kSspTarget;
    if (d.parentHandle == 0) w |= kDirectAttach;
    return w;
}

PageResult BuildSasIoUnitPage0(const Adapter& a, uint32_t address) {
    if (address != 0) return NoSuchPage();
    Bytes p = ExtendedPage(0x10, 0, 5, 16 + 16 * size_t{a.phyCount});
    Put8(p, 12, a.phyCount);
    for (uint8_t phy = 0; phy < a.phyCount; ++phy) {
        Attached at = AttachedToIocPhy(a, phy);
        size_t o = 16 + 16 * size_t{phy};
        Put8(p, o + 0, at.handle ? phy : 0xFF);  // port
        Put8(p, o + 3, at.handle ? kRate12G : 0);
        Put32(p, o + 4, 0x00000070);  // controller phy: SSP/STP/SMP initiator
        Put16(p, o + 8, at.handle);
        Put16(p, o + 10, 0);
    }
    return {ioc_status::kSuccess, p};
}

PageResult BuildSasExpanderPage0(const Adapter& a, uint32_t address) {
    uint32_t form = AddressForm(address);
    uint32_t handle = address & 0xFFFF;
    const Expander* e = nullptr;
    if (form == 0) e = NextAfter(a.expanders, handle, 0xFFFF, [](const Expander& x) { return x.handle; });
    else if (form == 2) e = FindExpander(a, static_cast<uint16_t>(handle));
    else return NoSuchPage();
    if (!e) return NoSuchPage();
    Bytes p = ExtendedPage(0x11, 0, 6, 48);
    Put8(p, 8, e->uplinkPhy);
    Put16(p, 10, e->enclosureHandle);
    Put64(p, 12, e->sasAddress);
    Put16(p, 24, e->handle);
    Put16(p, 26, e->parentHandle);
    Put8(p, 32, e->phyCount);
    Put8(p, 33, 1);  // SAS level
    return {ioc_status::kSuccess, p};
}

PageResult BuildSasExpanderPage1(const Adapter& a, uint32_t address) {
    if (AddressForm(address) != 1) return NoSuchPage();
    const Expander* e = FindExpander(a, static_cast<uint16_t>(address & 0xFFFF));
    uint8_t phy = static_cast<uint8_t>((address >> 16) & 0xFF);
    if (!e || phy >= e->phyCount) return NoSuchPage();
    Bytes p = ExtendedPage(0x11, 1, 2, 40);
    Put8(p, 8, e->uplinkPhy);
    Put8(p, 12, e->phyCount);
    Put8(p, 13, phy);
    const Device* attached = nullptr;
    for (const auto& d : a.devices)
        if (d.parentHandle == e->handle && d.phy == phy) attached = &d;
    if (attached) {
        Put8(p, 17, kRate12G);
        Put16(p, 18, attached->handle);
        Put32(p, 24, DeviceInfoWord(*attached));
        Put8(p, 32, kRate12G);
    } else if (phy < e->uplinkWidth && e->parentHandle == 0) {
        Put8(p, 17, kRate12G);
        Put32(p, 24, 0x00000070);  // the controller's initiator phys
        Put8(p, 32, kRate12G);
    }
    Put16(p, 28, e->handle);
    return {ioc_status::kSuccess, p};
}

PageResult BuildSasDevicePage0(const Adapter& a, uint32_t address) {
    uint32_t form = AddressForm(address);
    uint32_t handle = address & 0xFFFF;
    const Device* d = nullptr;
    if (form == 0) d = NextAfter(a.devices, handle, 0xFFFF, [](const Device& x) { return x.handle; });
    else if (form == 2) d = FindDevice(a, static_cast<uint16_t>(handle));
    else return NoSuchPage();
    if (!d) return NoSuchPage();
    Bytes p = ExtendedPage(0x12, 0, 9, 56);
    Put16(p, 8, d->slot);
    Put16(p, 10, d->enclosureHandle);
    Put64(p, 12, d->sasAddress);
    Put16(p, 20, d->parentHandle);
    Put8(p, 22, d->phy);
    Put8(p, 23, d->accessStatus);
    Put16(p, 24, d->handle);
    Put32(p, 28, DeviceInfoWord(*d));
    uint16_t flags = 0x0001;  // device present
    if (d->partialCapable) flags |= 0x0800;
    if (d->slumberCapable) flags |= 0x1000;
    Put16(p, 32, flags);
    Put8(p, 34, PortOf(a, *d));
    Put8(p, 35, 1);
    Put64(p, 36, d->deviceName);
    return {ioc_status::kSuccess, p};
}

PageResult BuildSasDevicePage1(const Adapter& a, uint32_t address) {
    uint32_t form = AddressForm(address);
    uint32_t handle = address & 0xFFFF;
    const Device* d = nullptr;
    if (form == 0) d = NextAfter(a.devices, handle, 0xFFFF, [](const Device& x) { return x.handle; });
    else if (form == 2) d = FindDevice(a, static_cast<uint16_t>(handle));
    else return NoSuchPage();
    if (!d) return NoSuchPage();
    Bytes p = ExtendedPage(0x12, 1, 2, 48);
    Put64(p, 12, d->sasAddress);
    Put16(p, 24, d->handle);
    if (d->protocol == Protocol::Sata && !d->enclosureProcessor) {
        // Initial device-to-host register FIS the drive sent at link up.
        Put8(p, 28, 0x34);
        Put8(p, 30, 0x50);
        Put8(p, 32, 0x01);
        Put8(p, 33, 0x01);
    }
    return {ioc_status::kSuccess, p};
}

namespace {

// Phy pages address the IOC's own phys by number (form 0) or table index (form 1).
bool IocPhyFromAddress(const Adapter& a, uint32_t address, uint8_t& phy) {
    uint32_t form = AddressForm(address);
    if (form != 0 && form != 1) return false;
    uint32_t n = form == 0 ? (address & 0xFF) : (address & 0xFFFF);
    if (n >= a.phyCount) return false;
    phy = static_cast<uint8_t>(n);
    return true;
}

}  // namespace

PageResult BuildSasPhyPage0(const Adapter& a, uint32_t address) {
    uint8_t phy = 0;
    if (!IocPhyFromAddress(a, address, phy)) return NoSuchPage();
    Attached at = AttachedToIocPhy(a, phy);
    Bytes p = ExtendedPage(0x13, 0, 3, 36);
    Put16(p, 12, at.handle);
    Put8(p, 14, at.phy);
    Put32(p, 16, at.deviceInfo);
    Put8(p, 20, 0xB8);  // programmed 1.5..12 Gb/s
    Put8(p, 21, 0xB8);
    uint32_t info = 0;
    if (at.handle) {
        const Device* d = FindDevice(a, at.handle);
        if (d && d->partialCapable) info |= 0x08000000;
        if (d && d->slumberCapable) info |= 0x10000000;
    }
    Put32(p, 24, info);
    Put8(p, 28, at.handle ? kRate12G : 0);
    return {ioc_status::kSuccess, p};
}

PageResult BuildSasPhyPage1(const Adapter& a, uint32_t address) {
    uint8_t phy = 0;
    if (!IocPhyFromAddress(a, address, phy)) return NoSuchPage();
    return {ioc_status::kSuccess, ExtendedPage(0x13, 1, 1, 28)};  // error counters, all zero
}

PageResult BuildSasEnclosurePage0(const Adapter& a, uint32_t address) {
    uint32_t form = AddressForm(address);
    uint32_t handle = address & 0xFFFF;
    const Enclosure* e = nullptr;
    if (form == 0) e = NextAfter(a.enclosures, handle, 0xFFFF, [](const Enclosure& x) { return x.handle; });
    else if (form == 1) e = FindEnclosure(a, static_cast<uint16_t>(handle));
    else return NoSuchPage();
    if (!e) return NoSuchPage();
    Bytes p = ExtendedPage(0x15, 0, 4, 40);
    Put64(p, 12, e->logicalId);
    Put16(p, 20, e->sepHandle ? 0x0001 : 0x0000);  // managed through an enclosure processor
    Put16(p, 22, e->handle);
    Put16(p, 24, e->slotCount);
    Put16(p, 26, e->firstSlot);
    Put16(p, 30, e->sepHandle);
    return {ioc_status::kSuccess, p};
}

}  // namespace emu
