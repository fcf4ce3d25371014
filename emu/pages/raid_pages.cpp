// Integrated-RAID pages: volumes, physical disks and the configuration.
#include "emu/layouts/firmware_status.h"
#include "emu/layouts/page_layouts.h"
#include "emu/model/topology_fill.h"
#include "emu/pages/page_builders.h"

namespace emu {

namespace {

// Derives the attribute byte when the topology gives none: 0x01 for SAS or 0x02 otherwise, 0x04
// for HDD or 0x08 otherwise, plus 0x10 for 4096-byte blocks. A SATA SSD with 512-byte blocks
// therefore gives 0x0A.
uint8_t DiskAttributes(const Device& d) {
    uint8_t protocol = d.protocol == Protocol::Sas ? 0x01 : 0x02;
    uint8_t medium = d.medium == Medium::Hdd ? 0x04 : 0x08;
    return static_cast<uint8_t>(protocol | medium | (d.blockSize == 4096 ? 0x10 : 0));
}

// Form 0 returns the first disk whose number exceeds the low byte, with 0xFF meaning the first
// disk; this relies on physDisks being in number order. Form 1 looks a disk up by number, and form
// 2 by device handle in the low 16 bits.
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

// Form 0 walks volumes in handle order from the low 16 bits, with 0xFFFF meaning the first. Form 1
// finds an exact handle, and any other form finds nothing.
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

// Returns the first volume listing this disk number among its members, or null for a hot spare or
// an unused disk.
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
    namespace L = layout::raid_volume0;
    // The page grows by one member record per member, and the header length fields are derived
    // from this size.
    Bytes p = StandardPage(0x08, 0, 0x0A, L::kMembers + L::kMemberSize * v->members.size());
    Put16(p, L::kDevHandle, v->handle);
    Put8(p, L::kState, v->state);
    Put8(p, L::kType, v->type);
    Put32(p, L::kStatusFlags, v->statusFlags);
    Put16(p, L::kSettings, v->settings);
    Put8(p, L::kHotSparePool, v->hotSparePool);
    Put64(p, L::kMaxLba, v->maxLba);
    Put32(p, L::kStripeSize, v->stripeSize);
    Put8(p, L::kSupportedPhysDisks, v->supportedPhysDisks);
    Put8(p, L::kResyncRate, v->resyncRate);
    Put16(p, L::kScrubDuration, v->scrubDuration);
    Put8(p, L::kMemberCount, static_cast<uint8_t>(v->members.size()));
    Put8(p, L::kInactiveStatus, v->inactiveStatus);
    for (size_t i = 0; i < v->members.size(); ++i) {
        size_t m = L::kMembers + L::kMemberSize * i;
        Put8(p, m + L::kMemberRaidSet, v->members[i].raidSet);
        Put8(p, m + L::kMemberMap, v->members[i].map);
        Put8(p, m + L::kMemberPhysDisk, v->members[i].physDiskNumber);
    }
    return {ioc_status::kSuccess, p};
}

PageResult BuildRaidVolumePage1(const Adapter& a, uint32_t address) {
    const Volume* v = VolumeFromAddress(a, address);
    if (!v) return NoSuchPage();
    namespace L = layout::raid_volume1;
    Bytes p = StandardPage(0x08, 1, 3, L::kSize);
    Put16(p, L::kDevHandle, v->handle);
    // Copies at most kGuidSize bytes, so a shorter guid leaves the rest of the field zero.
    for (size_t i = 0; i < L::kGuidSize && i < v->guid.size(); ++i) Put8(p, L::kGuid + i, v->guid[i]);
    PutText(p, L::kName, L::kNameSize, v->name, '\0');
    Put64(p, L::kWwid, v->wwid);
    return {ioc_status::kSuccess, p};
}

PageResult BuildRaidPhysDiskPage0(const Adapter& a, uint32_t address) {
    const PhysDisk* pd = PhysDiskFromAddress(a, address);
    if (!pd) return NoSuchPage();
    const Device* d = DriveOfDisk(a, *pd);
    // A phys disk with no drive behind it gets no page 0, although its page 1 is still built.
    if (!d) return NoSuchPage();
    namespace L = layout::phys_disk0;
    Bytes p = StandardPage(0x0A, 0, 5, L::kSize);
    Put16(p, L::kDevHandle, pd->handle);
    Put8(p, L::kNumber, pd->number);
    Put8(p, L::kHotSparePool, pd->hotSparePool);
    bool sata = d->protocol == Protocol::Sata;
    // SATA drives report "ATA" as the vendor and the first 16 characters of the ATA model as the
    // product. SAS drives report their own vendor and product strings.
    PutText(p, L::kVendor, 8, sata ? "ATA" : d->vendor);
    PutText(p, L::kProduct, 16, sata ? d->ataModel.substr(0, 16) : d->product);
    PutText(p, L::kRevision, 4, d->revision);
    PutText(p, L::kSerial, 32, d->serial);
    Put8(p, L::kState, pd->state);
    Put8(p, L::kOfflineReason, pd->offlineReason);
    Put8(p, L::kIncompatibleReason, pd->incompatibleReason);
    // A non-zero attributes value from the topology wins over the derived byte.
    Put8(p, L::kAttributes, pd->attributes ? pd->attributes : DiskAttributes(*d));
    uint32_t flags = pd->statusFlags;
    if (d->writeCache) flags |= L::kStatusWriteCache;
    const Volume* v = VolumeOfDisk(a, pd->number);
    // The inactive-volume flag mirrors the inactive status flag of the volume that holds this
    // disk.
    if (v && (v->statusFlags & layout::raid_volume0::kStatusInactive)) flags |= L::kStatusInactiveVolume;
    Put32(p, L::kStatusFlags, flags);
    // A stored coercedMaxLba of 0 means unset, so the firmware sizing from CoercedMaxLba is used
    // instead. The host and coerced max LBA fields carry the same value, while the device max LBA
    // is the drive's raw last block.
    uint64_t coerced = pd->coercedMaxLba ? pd->coercedMaxLba : CoercedMaxLba(*d);
    Put64(p, L::kDeviceMaxLba, d->blocks - 1);
    Put64(p, L::kHostMaxLba, coerced);
    Put64(p, L::kCoercedMaxLba, coerced);
    Put16(p, L::kBlockSize, static_cast<uint16_t>(d->blockSize));
    return {ioc_status::kSuccess, p};
}

PageResult BuildRaidPhysDiskPage1(const Adapter& a, uint32_t address) {
    const PhysDisk* pd = PhysDiskFromAddress(a, address);
    if (!pd) return NoSuchPage();
    // The drive may be null here, for example after it has left; the path then reports SAS address
    // 0.
    const Device* d = DriveOfDisk(a, *pd);
    namespace L = layout::phys_disk1;
    Bytes p = StandardPage(0x0A, 1, 1, L::kPaths + L::kPathSize);
    Put8(p, L::kPathCount, 1);
    Put8(p, L::kNumber, pd->number);
    Put16(p, L::kPaths + L::kPathDevHandle, pd->handle);
    Put64(p, L::kPaths + L::kPathSasAddress, d ? d->sasAddress : 0);
    Put64(p, L::kPaths + L::kPathOwnerSasAddress, a.sasAddress);
    // The metadata still names the drive that left, but no path reaches it.
    if (pd->missingDrive) Put16(p, L::kPaths + L::kPathFlags, L::kPathInvalid);
    return {ioc_status::kSuccess, p};
}

// Only the active configuration (not foreign volumes waiting to be
// activated) is listed, volumes first, then their members, then hot spares.
PageResult BuildRaidConfigPage0(const Adapter& a, uint32_t address) {
    namespace L = layout::raid_config0;
    // The single configuration number reported for the active set; form 1 must ask for it.
    constexpr uint8_t kActiveConfigNumber = 1;
    uint32_t form = AddressForm(address);
    // Form 2 always matches. Form 0 matches only when asking for the first entry (0xFF), and form
    // 1 only for configuration 1. So 0x10000001 is wanted and 0x10000002 is not.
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
    // Volume elements come first and skip foreign volumes, so their order follows the volume list.
    for (const auto& v : a.volumes) {
        if (v.foreign) continue;
        ++volumes;
        elements.push_back({L::kElementVolumeType, v.handle, v.hotSparePool, 0, 0});
    }
    for (const auto& v : a.volumes) {
        if (v.foreign) continue;
        for (const auto& m : v.members) {
            // A member whose number has no phys disk is still listed, with disk handle 0.
            const PhysDisk* pd = FindPhysDiskByNumber(a, m.physDiskNumber);
            ++disks;
            elements.push_back({L::kElementMemberType, v.handle, 0, m.physDiskNumber, pd ? pd->handle : uint16_t{0}});
        }
    }
    for (const auto& pd : a.physDisks) {
        // Disks in state 4 are listed as hot-spare elements with volume handle 0 and their own
        // pool.
        if (pd.state != 4) continue;
        ++spares;
        elements.push_back({L::kElementHotSpareType, 0, pd.hotSparePool, pd.number, pd.handle});
    }
    // With nothing configured, a form 0 walk gets no page, while forms 1 and 2 still return an
    // empty configuration.
    if (form == 0 && elements.empty()) return NoSuchPage();
    Bytes p = ExtendedPage(0x16, 0, 0, L::kElements + L::kElementSize * elements.size());
    Put8(p, L::kHotSpareCount, spares);
    Put8(p, L::kPhysDiskCount, disks);
    Put8(p, L::kVolumeCount, volumes);
    Put8(p, L::kConfigNumber, kActiveConfigNumber);
    Put64(p, L::kOwnerSasAddress, a.sasAddress);
    Put8(p, L::kElementCount, static_cast<uint8_t>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) {
        size_t o = L::kElements + L::kElementSize * i;
        Put16(p, o + L::kElementFlags, elements[i].flags);
        Put16(p, o + L::kElementVolume, elements[i].volume);
        Put8(p, o + L::kElementPool, elements[i].pool);
        Put8(p, o + L::kElementPhysDisk, elements[i].disk);
        Put16(p, o + L::kElementDiskHandle, elements[i].diskHandle);
    }
    return {ioc_status::kSuccess, p};
}

}  // namespace emu
