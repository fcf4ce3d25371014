// Integrated-RAID pages: volumes, physical disks and the configuration.
#include "emu/firmware_status.h"
#include "emu/model/topology_fill.h"
#include "emu/pages/page_builders.h"

namespace emu {

namespace {

uint8_t DiskAttributes(const Device& d) {
    uint8_t protocol = d.protocol == Protocol::Sas ? 0x01 : 0x02;
    uint8_t medium = d.medium == Medium::Hdd ? 0x04 : 0x08;
    return static_cast<uint8_t>(protocol | medium | (d.blockSize == 4096 ? 0x10 : 0));
}

const PhysDisk* PhysDiskFromAddress(const Adapter& a, uint32_t address) {
    switch (AddressForm(address)) {
    case 0:
        return NextAfter(a.physDisks, address & 0xFF, 0xFF, [](const PhysDisk& x) { return x.number; });
    case 1:
        return FindPhysDiskByNumber(a, static_cast<uint8_t>(address & 0xFF));
    case 2:
        return FindPhysDiskByHandle(a, static_cast<uint16_t>(address & 0xFFFF));
    default:
        return nullptr;
    }
}

const Volume* VolumeFromAddress(const Adapter& a, uint32_t address) {
    switch (AddressForm(address)) {
    case 0:
        return NextAfter(a.volumes, address & 0xFFFF, 0xFFFF, [](const Volume& x) { return x.handle; });
    case 1:
        return FindVolume(a, static_cast<uint16_t>(address & 0xFFFF));
    default:
        return nullptr;
    }
}

const Volume* VolumeOfDisk(const Adapter& a, uint8_t number) {
    for (const auto& v : a.volumes)
        for (const auto& m : v.members)
            if (m.physDiskNumber == number) return &v;
    return nullptr;
}

}  // namespace

PageResult BuildRaidVolumePage0(const Adapter& a, uint32_t address) {
    const Volume* v = VolumeFromAddress(a, address);
    if (!v) return NoSuchPage();
    Bytes p = StandardPage(0x08, 0, 0x0A, 40 + 4 * v->members.size());
    Put16(p, 4, v->handle);
    Put8(p, 6, v->state);
    Put8(p, 7, v->type);
    Put32(p, 8, v->statusFlags);
    Put16(p, 12, v->settings);
    Put8(p, 14, v->hotSparePool);
    Put64(p, 16, v->maxLba);
    Put32(p, 24, v->stripeSize);
    Put8(p, 32, v->supportedPhysDisks);
    Put8(p, 33, v->resyncRate);
    Put16(p, 34, v->scrubDuration);
    Put8(p, 36, static_cast<uint8_t>(v->members.size()));
    Put8(p, 39, v->inactiveStatus);
    for (size_t i = 0; i < v->members.size(); ++i) {
        Put8(p, 40 + 4 * i, v->members[i].raidSet);
        Put8(p, 41 + 4 * i, v->members[i].map);
        Put8(p, 42 + 4 * i, v->members[i].physDiskNumber);
    }
    return {ioc_status::kSuccess, p};
}

PageResult BuildRaidVolumePage1(const Adapter& a, uint32_t address) {
    const Volume* v = VolumeFromAddress(a, address);
    if (!v) return NoSuchPage();
    Bytes p = StandardPage(0x08, 1, 3, 64);
    Put16(p, 4, v->handle);
    for (size_t i = 0; i < 24 && i < v->guid.size(); ++i) Put8(p, 8 + i, v->guid[i]);
    PutText(p, 32, 16, v->name, '\0');
    Put64(p, 48, v->wwid);
    return {ioc_status::kSuccess, p};
}

PageResult BuildRaidPhysDiskPage0(const Adapter& a, uint32_t address) {
    const PhysDisk* pd = PhysDiskFromAddress(a, address);
    if (!pd) return NoSuchPage();
    const Device* d = FindDevice(a, pd->handle);
    if (!d) return NoSuchPage();
    Bytes p = StandardPage(0x0A, 0, 5, 120);
    Put16(p, 4, pd->handle);
    Put8(p, 7, pd->number);
    Put8(p, 10, pd->hotSparePool);
    bool sata = d->protocol == Protocol::Sata;
    PutText(p, 16, 8, sata ? "ATA" : d->vendor);
    PutText(p, 24, 16, sata ? d->ataModel.substr(0, 16) : d->product);
    PutText(p, 40, 4, d->revision);
    PutText(p, 44, 32, d->serial);
    Put8(p, 80, pd->state);
    Put8(p, 81, pd->offlineReason);
    Put8(p, 82, pd->incompatibleReason);
    Put8(p, 83, pd->attributes ? pd->attributes : DiskAttributes(*d));
    uint32_t flags = pd->statusFlags;
    if (d->writeCache) flags |= 0x10;
    const Volume* v = VolumeOfDisk(a, pd->number);
    if (v && (v->statusFlags & 0x04)) flags |= 0x04;
    Put32(p, 84, flags);
    uint64_t coerced = pd->coercedMaxLba ? pd->coercedMaxLba : CoercedMaxLba(*d);
    Put64(p, 88, d->blocks - 1);
    Put64(p, 96, coerced);
    Put64(p, 104, coerced);
    Put16(p, 112, static_cast<uint16_t>(d->blockSize));
    return {ioc_status::kSuccess, p};
}

PageResult BuildRaidPhysDiskPage1(const Adapter& a, uint32_t address) {
    const PhysDisk* pd = PhysDiskFromAddress(a, address);
    if (!pd) return NoSuchPage();
    const Device* d = FindDevice(a, pd->handle);
    Bytes p = StandardPage(0x0A, 1, 1, 12 + 24);
    Put8(p, 4, 1);
    Put8(p, 5, pd->number);
    Put16(p, 12, pd->handle);
    Put64(p, 16, d ? d->sasAddress : 0);
    Put64(p, 24, a.sasAddress);
    return {ioc_status::kSuccess, p};
}

// Only the active configuration (not foreign volumes waiting to be
// activated) is listed, volumes first, then their members, then hot spares.
PageResult BuildRaidConfigPage0(const Adapter& a, uint32_t address) {
    constexpr uint8_t kActiveConfigNumber = 1;
    uint32_t form = AddressForm(address);
    bool wanted = (form == 2) || (form == 0 && (address & 0xFF) == 0xFF) ||
                  (form == 1 && (address & 0xFF) == kActiveConfigNumber);
    if (!wanted) return NoSuchPage();
    struct Element {
        uint16_t flags, volume;
        uint8_t pool, disk;
        uint16_t diskHandle;
    };
    std::vector<Element> elements;
    uint8_t volumes = 0, disks = 0, spares = 0;
    for (const auto& v : a.volumes) {
        if (v.foreign) continue;
        ++volumes;
        elements.push_back({0x0000, v.handle, v.hotSparePool, 0, 0});
    }
    for (const auto& v : a.volumes) {
        if (v.foreign) continue;
        for (const auto& m : v.members) {
            const PhysDisk* pd = FindPhysDiskByNumber(a, m.physDiskNumber);
            ++disks;
            elements.push_back({0x0001, v.handle, 0, m.physDiskNumber, pd ? pd->handle : uint16_t{0}});
        }
    }
    for (const auto& pd : a.physDisks) {
        if (pd.state != 4) continue;
        ++spares;
        elements.push_back({0x0002, 0, pd.hotSparePool, pd.number, pd.handle});
    }
    if (form == 0 && elements.empty()) return NoSuchPage();
    Bytes p = ExtendedPage(0x16, 0, 0, 48 + 8 * elements.size());
    Put8(p, 8, spares);
    Put8(p, 9, disks);
    Put8(p, 10, volumes);
    Put8(p, 11, kActiveConfigNumber);
    Put64(p, 16, a.sasAddress);
    Put8(p, 44, static_cast<uint8_t>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) {
        size_t o = 48 + 8 * i;
        Put16(p, o, elements[i].flags);
        Put16(p, o + 2, elements[i].volume);
        Put8(p, o + 4, elements[i].pool);
        Put8(p, o + 5, elements[i].disk);
        Put16(p, o + 6, elements[i].diskHandle);
    }
    return {ioc_status::kSuccess, p};
}

}  // namespace emu
