// SAS domain pages: IO unit phys, expanders, devices, phys and enclosures.
#include "emu/layouts/firmware_status.h"
#include "emu/layouts/page_layouts.h"
#include "emu/pages/page_builders.h"

namespace emu {

namespace {

// Bits of the SAS device information word, and the negotiated rate code, that the builders below
// combine.
constexpr uint32_t kEndDevice = 0x00000001;
constexpr uint32_t kEdgeExpander = 0x00000002;
constexpr uint32_t kSmpTarget = 0x00000100;
constexpr uint32_t kSataDevice = 0x00000080;
constexpr uint32_t kSspTarget = 0x00000400;
constexpr uint32_t kDirectAttach = 0x00000800;
constexpr uint32_t kSepDevice = 0x00004000;
constexpr uint8_t kRate12G = 0x0B;
// Reported as the controller info of every IOC phy, and as the attached info of a top-level
// expander's uplink phys.
constexpr uint32_t kInitiatorPhy = 0x00000070;  // SSP, STP and SMP initiator

// The device or expander on the other end of one of the IOC's own phys.
struct Attached {
    uint16_t handle = 0;
    uint32_t deviceInfo = 0;
    // The phy number on the attached expander, counted from its first uplink phy; it is 0 for an
    // end device.
    uint8_t phy = 0;
};

// Top-level expanders (parent 0) are checked first, and each one owns IOC phys uplinkPhy through
// uplinkPhy+uplinkWidth-1. With uplinkPhy 4 and width 4, IOC phy 6 reaches expander phy 2. Failing
// that, a direct-attached device on the phy is used; handle 0 means nothing is attached.
Attached AttachedToIocPhy(const Adapter& a, uint8_t phy) {
    for (const auto& e : a.expanders)
        if (e.parentHandle == 0 && phy >= e.uplinkPhy && phy < e.uplinkPhy + e.uplinkWidth)
            return {e.handle, kEdgeExpander | kSmpTarget, static_cast<uint8_t>(phy - e.uplinkPhy)};
    for (const auto& d : a.devices)
        if (d.parentHandle == 0 && d.phy == phy) return {d.handle, DeviceInfoWord(d), 0};
    return {};
}

// A direct-attached device reports its own phy. A device behind expanders follows parent handles
// up to the top-level expander and reports that expander's first uplink phy, or 0 if the chain
// breaks.
uint8_t PortOf(const Adapter& a, const Device& d) {
    if (d.parentHandle == 0) return d.phy;
    const Expander* e = FindExpander(a, d.parentHandle);
    while (e && e->parentHandle) e = FindExpander(a, e->parentHandle);
    return e ? e->uplinkPhy : 0;
}

}  // namespace

// An enclosure processor is an SSP target with the SEP bit whatever its protocol; other devices
// are SATA or SSP. Parent 0 adds direct attach, so a SATA drive on an IOC phy yields 0x881.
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
    namespace L = layout::sas_io_unit0;
    // Holds one phy record per IOC phy, so the page length grows with phyCount.
    Bytes p = ExtendedPage(0x10, 0, 5, L::kPhys + L::kPhySize * size_t{a.phyCount});
    Put8(p, L::kPhyCount, a.phyCount);
    for (uint8_t phy = 0; phy < a.phyCount; ++phy) {
        Attached at = AttachedToIocPhy(a, phy);
        size_t o = L::kPhys + L::kPhySize * size_t{phy};
        // A phy with something attached reports its own number as its port and 12 Gb/s. An empty
        // phy reports port 0xFF and rate 0.
        Put8(p, o + L::kPhyPort, at.handle ? phy : 0xFF);
        Put8(p, o + L::kPhyNegotiatedRate, at.handle ? kRate12G : 0);
        Put32(p, o + L::kPhyControllerInfo, kInitiatorPhy);
        Put16(p, o + L::kPhyAttachedHandle, at.handle);
        Put16(p, o + L::kPhyControllerHandle, 0);
    }
    return {ioc_status::kSuccess, p};
}

PageResult BuildSasExpanderPage0(const Adapter& a, uint32_t address) {
    uint32_t form = AddressForm(address);
    // Form 0 returns the expander after this handle (0xFFFF for the first), form 2 the exact
    // handle. Any other form gets no page.
    uint32_t handle = address & 0xFFFF;
    const Expander* e = nullptr;
    if (form == 0) e = NextAfter(a.expanders, handle, 0xFFFF, [](const Expander& x) { return x.handle; });
    else if (form == 2) e = FindExpander(a, static_cast<uint16_t>(handle));
    else return NoSuchPage();
    if (!e) return NoSuchPage();
    namespace L = layout::expander0;
    Bytes p = ExtendedPage(0x11, 0, 6, L::kSize);
    Put8(p, L::kPhysicalPort, e->uplinkPhy);
    Put16(p, L::kEnclosureHandle, e->enclosureHandle);
    Put64(p, L::kSasAddress, e->sasAddress);
    Put16(p, L::kDevHandle, e->handle);
    Put16(p, L::kParentHandle, e->parentHandle);
    Put8(p, L::kPhyCount, e->phyCount);
    Put8(p, L::kSasLevel, 1);
    return {ioc_status::kSuccess, p};
}

PageResult BuildSasExpanderPage1(const Adapter& a, uint32_t address) {
    // Only form 1 is accepted, with the handle in the low 16 bits and the phy in bits 16–23. For
    // example, 0x10030011 asks for phy 3 of expander 0x11.
    if (AddressForm(address) != 1) return NoSuchPage();
    const Expander* e = FindExpander(a, static_cast<uint16_t>(address & 0xFFFF));
    uint8_t phy = static_cast<uint8_t>((address >> 16) & 0xFF);
    if (!e || phy >= e->phyCount) return NoSuchPage();
    namespace L = layout::expander1;
    Bytes p = ExtendedPage(0x11, 1, 2, L::kSize);
    Put8(p, L::kPhysicalPort, e->uplinkPhy);
    Put8(p, L::kPhyCount, e->phyCount);
    Put8(p, L::kPhy, phy);
    const Device* attached = nullptr;
    // If several devices name the same expander phy, the last one in the device list is reported.
    for (const auto& d : a.devices)
        if (d.parentHandle == e->handle && d.phy == phy) attached = &d;
    if (attached) {
        Put8(p, L::kNegotiatedRate, kRate12G);
        Put16(p, L::kAttachedHandle, attached->handle);
        Put32(p, L::kAttachedInfo, DeviceInfoWord(*attached));
        Put8(p, L::kHardwareRate, kRate12G);
    } else if (phy < e->uplinkWidth && e->parentHandle == 0) {
        Put8(p, L::kNegotiatedRate, kRate12G);
        Put32(p, L::kAttachedInfo, kInitiatorPhy);  // the controller's own phys
        Put8(p, L::kHardwareRate, kRate12G);
    }
    Put16(p, L::kExpanderHandle, e->handle);
    return {ioc_status::kSuccess, p};
}

PageResult BuildSasDevicePage0(const Adapter& a, uint32_t address) {
    uint32_t form = AddressForm(address);
    uint32_t handle = address & 0xFFFF;
    const Device* d = nullptr;
    // Uses the same address forms as the expander page: form 0 walks handles in order and form 2
    // finds one exactly.
    if (form == 0) d = NextAfter(a.devices, handle, 0xFFFF, [](const Device& x) { return x.handle; });
    else if (form == 2) d = FindDevice(a, static_cast<uint16_t>(handle));
    else return NoSuchPage();
    if (!d) return NoSuchPage();
    namespace L = layout::sas_device0;
    Bytes p = ExtendedPage(0x12, 0, 9, L::kSize);
    Put16(p, L::kSlot, d->slot);
    Put16(p, L::kEnclosureHandle, d->enclosureHandle);
    Put64(p, L::kSasAddress, d->sasAddress);
    Put16(p, L::kParentHandle, d->parentHandle);
    Put8(p, L::kPhy, d->phy);
    Put8(p, L::kAccessStatus, d->accessStatus);
    Put16(p, L::kDevHandle, d->handle);
    Put32(p, L::kDeviceInfo, DeviceInfoWord(*d));
    // Present is always set, while the partial and slumber bits follow the device.
    uint16_t flags = L::kFlagPresent;
    if (d->partialCapable) flags |= L::kFlagPartialCapable;
    if (d->slumberCapable) flags |= L::kFlagSlumberCapable;
    Put16(p, L::kFlags, flags);
    // Derived through PortOf, so every device behind one top-level expander shares a port number.
    Put8(p, L::kPhysicalPort, PortOf(a, *d));
    Put8(p, L::kMaxPortConnections, 1);
    Put64(p, L::kDeviceName, d->deviceName);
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
    namespace L = layout::sas_device1;
    Bytes p = ExtendedPage(0x12, 1, 2, L::kSize);
    Put64(p, L::kSasAddress, d->sasAddress);
    Put16(p, L::kDevHandle, d->handle);
    // Enclosure processors are skipped even on SATA, since they report as SSP targets. All other
    // devices leave the FIS area zero.
    if (d->protocol == Protocol::Sata && !d->enclosureProcessor) {
        // Initial device-to-host register FIS the drive sent at link up:
        // type, status (ready, seek complete), sector count and LBA low.
        Put8(p, L::kInitialFis + 0, 0x34);
        Put8(p, L::kInitialFis + 2, 0x50);
        Put8(p, L::kInitialFis + 4, 0x01);
        Put8(p, L::kInitialFis + 5, 0x01);
    }
    return {ioc_status::kSuccess, p};
}

namespace {

// Phy pages address the IOC's own phys by number (form 0) or table index (form 1).
bool IocPhyFromAddress(const Adapter& a, uint32_t address, uint8_t& phy) {
    // Form 0 takes the phy from the low byte and form 1 from the low 16 bits; either must be below
    // phyCount. With 8 phys, 0x10000008 gets no page.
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
    namespace L = layout::sas_phy0;
    Bytes p = ExtendedPage(0x13, 0, 3, L::kSize);
    Put16(p, L::kAttachedHandle, at.handle);
    Put8(p, L::kAttachedPhy, at.phy);
    Put32(p, L::kAttachedInfo, at.deviceInfo);
    Put8(p, L::kProgrammedRate, 0xB8);  // 1.5..12 Gb/s
    Put8(p, L::kHardwareRate, 0xB8);
    uint32_t info = 0;
    if (at.handle) {
        // Only a direct-attached device supplies partial and slumber bits. An expander's handle
        // finds no device, so the info word stays 0.
        const Device* d = FindDevice(a, at.handle);
        if (d && d->partialCapable) info |= L::kPartialCapable;
        if (d && d->slumberCapable) info |= L::kSlumberCapable;
    }
    Put32(p, L::kPhyInfo, info);
    Put8(p, L::kNegotiatedRate, at.handle ? kRate12G : 0);
    return {ioc_status::kSuccess, p};
}

PageResult BuildSasPhyPage1(const Adapter& a, uint32_t address) {
    uint8_t phy = 0;
    if (!IocPhyFromAddress(a, address, phy)) return NoSuchPage();
    // Every valid phy gets the same page, whose counters are all zero.
    return {ioc_status::kSuccess, ExtendedPage(0x13, 1, 1, layout::sas_phy1::kSize)};  // error counters, all zero
}

PageResult BuildSasEnclosurePage0(const Adapter& a, uint32_t address) {
    uint32_t form = AddressForm(address);
    uint32_t handle = address & 0xFFFF;
    const Enclosure* e = nullptr;
    // Enclosures are looked up by handle through form 1, whereas device and expander pages use
    // form 2.
    if (form == 0) e = NextAfter(a.enclosures, handle, 0xFFFF, [](const Enclosure& x) { return x.handle; });
    else if (form == 1) e = FindEnclosure(a, static_cast<uint16_t>(handle));
    else return NoSuchPage();
    if (!e) return NoSuchPage();
    namespace L = layout::enclosure0;
    Bytes p = ExtendedPage(0x15, 0, 4, L::kSize);
    Put64(p, L::kLogicalId, e->logicalId);
    // Managed-by-SEP is set exactly when the enclosure names a non-zero SEP handle.
    Put16(p, L::kFlags, e->sepHandle ? L::kManagedBySep : 0);
    Put16(p, L::kHandle, e->handle);
    Put16(p, L::kSlotCount, e->slotCount);
    Put16(p, L::kFirstSlot, e->firstSlot);
    Put16(p, L::kSepHandle, e->sepHandle);
    return {ioc_status::kSuccess, p};
}

}  // namespace emu
