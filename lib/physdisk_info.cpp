/*
 * Builds the record of a RAID physical disk. It reads physical-disk page 0 by disk number, maps
 * the disk's handle to a bus and target, counts usable paths from page 1, and decodes the member
 * flags. It then gathers the SCSI identity and the power fields, and these reuse the SAS device
 * page when it was read. AddPhysDiskObject builds objects during a scan. The two getters find a
 * disk by key or by position, then return a freshly read record, cut to the caller's size.
 */
#include "lib/physdisk_info.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "lib/config_page.h"
#include "lib/identity.h"
#include "lib/ioc_facts.h"
#include "lib/mapping.h"
#include "platform/pal.h"

namespace {

// The one offline reason for which an offline drive on a SAS IR product is still sent identity
// commands.
constexpr uint8_t kOfflineReasonRequested = 5;

// Bus, target, usable paths and map are not on page 0; FillPhysDiskInfo sets them afterwards.
void FillRaidPart(const uint8_t* disk0, PhysDiskRaidPart& raid) {
    raid.partSize = sizeof raid;
    raid.devHandle = wire::Get16(disk0, page::disk0::kDevHandle);
    raid.physDiskNumber = wire::Get8(disk0, page::disk0::kDiskNumber);
    raid.hotSparePool = wire::Get8(disk0, page::disk0::kHotSparePool);
    PalMemCpy(raid.vendor, disk0 + page::disk0::kInquiryId, page::disk0::kInquiryIdSize);
    raid.deviceMaxLba = wire::Get64(disk0, page::disk0::kDeviceMaxLba);
    raid.hostMaxLba = wire::Get64(disk0, page::disk0::kHostMaxLba);
    raid.coercedMaxLba = wire::Get64(disk0, page::disk0::kCoercedMaxLba);
    raid.blockSize = wire::Get16(disk0, page::disk0::kBlockSize);
    raid.attributes = wire::Get8(disk0, page::disk0::kAttributes);
}

// Each status bit becomes a plain 0 or 1.
void FillMemberPart(const uint8_t* disk0, PhysDiskMemberPart& member) {
    const uint32_t flags = wire::Get32(disk0, page::disk0::kStatusFlags);
    member.partSize = sizeof member;
    member.state = wire::Get8(disk0, page::disk0::kState);
    member.offlineReason = wire::Get8(disk0, page::disk0::kOfflineReason);
    member.incompatibleReason = wire::Get8(disk0, page::disk0::kIncompatibleReason);
    member.capacityExpansionTarget = (flags & page::disk0::kFlagCapacityExpansionTarget) ? 1 : 0;
    member.writeCacheEnabled = (flags & page::disk0::kFlagWriteCacheEnabled) ? 1 : 0;
    member.inactiveVolume = (flags & page::disk0::kFlagInactiveVolume) ? 1 : 0;
    member.quiesced = (flags & page::disk0::kFlagQuiesced) ? 1 : 0;
    member.outOfSync = (flags & page::disk0::kFlagOutOfSync) ? 1 : 0;
    member.notCertified = (flags & page::disk0::kFlagNotCertified) ? 1 : 0;
}

// An unreadable page 1 counts as zero usable paths. A path counts when neither its invalid flag
// nor its broken flag is set.
uint8_t CountUsablePaths(AdapterObject& adapter, uint8_t number) {
    uint8_t* disk1 = nullptr;
    uint32_t size = 0;
    if (ReadPageAlloc(&adapter.id.key, page::kTypeRaidPhysDisk, 1, 0, page::kFormDiskByNumber | number, &disk1,
                      &size) != kQvsOk) {
        return 0;
    }
    uint8_t usable = 0;
    // Counting stops at the first entry that would run past the page. If 3 paths are listed but
    // only 2 whole entries fit, at most 2 are counted.
    const uint32_t paths = size > page::disk1::kNumPaths ? wire::Get8(disk1, page::disk1::kNumPaths) : 0;
    for (uint32_t i = 0; i < paths; ++i) {
        const uint32_t at = page::disk1::kPaths + i * page::disk1::kPathSize;
        if (at + page::disk1::kPathSize > size) break;
        const uint16_t flags = wire::Get16(disk1, at + page::disk1::kPathFlags);
        if (!(flags & (page::disk1::kPathInvalid | page::disk1::kPathBroken))) ++usable;
    }
    PalFree(disk1);
    return usable;
}

// The physical-disk number of member `index` as the volume page lists it now.
QvsLib2Status MemberNumberAt(VolumeObject& volume, uint32_t index, uint8_t* number) {
    // The volume page is read fresh, so the index follows the firmware's current member order. An
    // index at or past the member count, or an entry beyond the page, gives kQvsFailed; with 2
    // members, index 2 fails.
    uint8_t* vol0 = nullptr;
    uint32_t size = 0;
    const QvsLib2Status status = ReadPageAlloc(&volume.adapter->id.key, page::kTypeRaidVolume, 0, 0,
                                               page::kFormVolumeByHandle | volume.devHandle, &vol0, &size);
    if (status != kQvsOk) return status;
    const uint32_t members = wire::Get8(vol0, page::vol0::kNumMembers);
    const uint32_t at = page::vol0::kMembers + index * page::vol0::kMemberSize;
    const bool present = index < members && at + page::vol0::kMemberSize <= size;
    if (present) *number = wire::Get8(vol0, at + page::vol0::kMemberDiskNumber);
    PalFree(vol0);
    return present ? kQvsOk : kQvsFailed;
}

}  // namespace

// Number and map are taken before the record is zeroed, because AddPhysDiskObject passes the
// object's own info as record. On failure the record is left partly filled.
QvsLib2Status FillPhysDiskInfo(PhysDiskObject& disk, PhysDiskInfo& record) {
    AdapterObject& adapter = *disk.adapter;
    const uint8_t number = disk.info.raid.physDiskNumber;
    const uint8_t map = disk.info.raid.physDiskMap;
    PalMemSet(&record, 0, sizeof record);
    record.physDiskKey = disk.id.key;

    uint8_t disk0[page::disk0::kSize] = {};
    QvsLib2Status status = ReadPage(&adapter.id.key, page::kTypeRaidPhysDisk, 0, 0, page::kFormDiskByNumber | number,
                                    disk0, sizeof disk0);
    if (status != kQvsOk) return status;
    FillRaidPart(disk0, record.raid);
    // MapHandleToBusTarget writes only on success, so after a mapping failure the record keeps
    // kMapUnknown32.
    record.raid.bus = kMapUnknown32;
    record.raid.target = kMapUnknown32;
    status = MapHandleToBusTarget(adapter, record.raid.devHandle, &record.raid.bus, &record.raid.target);
    if (status != kQvsOk) return status;
    record.raid.usablePaths = CountUsablePaths(adapter, number);
    // The map is not on any page read here, so the value saved before zeroing is put back.
    record.raid.physDiskMap = map;
    FillMemberPart(disk0, record.member);

    DeviceIdentity& identity = record.identity;
    identity.partSize = sizeof identity;
    identity.bus = record.raid.bus;
    identity.target = record.raid.target;
    identity.devHandle = record.raid.devHandle;
    // Commands go through RAID passthrough to LUN 0.
    const IdentityTarget target{&adapter, true, record.raid.devHandle, 0};
    uint8_t dev0[page::sasdev0::kSize] = {};
    bool dev0Read = false;
    // Only SAS IR products get the offline check and the SAS location; other products go straight
    // to the SCSI identity.
    if (IsSasIrProduct(adapter.iocFacts)) {
        // A drive taken offline by the firmware may not answer at all.
        if (record.member.state == page::disk0::kStateOffline && record.member.offlineReason != kOfflineReasonRequested) {
            // The record keeps its page data, bus, target and handle, and no command is sent to
            // the drive.
            return kQvsOk;
        }
        // A failed device-page read is not an error here; it only keeps the page away from the
        // power fields.
        dev0Read = FillSasLocation(target, identity, false, dev0) == kQvsOk;
    }
    // Capacity is read whatever the peripheral type, and that type is not needed here.
    status = FillScsiIdentity(target, identity, nullptr, true);
    if (status != kQvsOk) return status;
    // The location above read the device page; the power fields use it too.
    FillPowerFields(target, identity, dev0Read ? dev0 : nullptr);
    return kQvsOk;
}

// The object is appended before it is filled, so it stays in the list and created is set even when
// the fill fails.
QvsLib2Status AddPhysDiskObject(AdapterObject& adapter, PhysDiskObject*& list, uint8_t number, uint32_t ownerBus,
                                uint32_t ownerTarget, PhysDiskObject** created) {
    auto* disk = static_cast<PhysDiskObject*>(PalMalloc(sizeof(PhysDiskObject)));
    if (disk == nullptr) return kQvsNoMemory;
    disk->adapter = &adapter;
    AssignKey(disk->id, kClassPhysDisk, adapter.id.iocNumber);
    disk->id.bus = ownerBus;
    disk->id.target = ownerTarget;
    disk->info.raid.physDiskNumber = number;
    AppendObject(list, disk);
    const QvsLib2Status status = FillPhysDiskInfo(*disk, disk->info);
    // The fill zeroed disk->info, so key and number are written back. After a page-read failure
    // bus and target are 0; after a mapping failure they are kMapUnknown32.
    disk->info.physDiskKey = disk->id.key;
    disk->info.raid.physDiskNumber = number;
    disk->bus = disk->info.raid.bus;
    disk->target = disk->info.raid.target;
    if (created != nullptr) *created = disk;
    return status;
}

// With byIndex set, diskKey is ignored. The index becomes a disk number through the current volume
// page, and that number is matched against the member objects; kQvsFailed if none matches.
QvsLib2Status QvsLib2GetPhysDiskInfo(const uint32_t* diskKey, uint32_t index, const uint32_t* volumeKey,
                                     uint32_t byIndex, void* buffer, uint32_t* size) {
    PhysDiskObject* disk = nullptr;
    if (byIndex) {
        VolumeObject* volume = nullptr;
        QvsLib2Status status = FindVolume(volumeKey, &volume);
        if (status != kQvsOk) return status;
        uint8_t number = 0;
        status = MemberNumberAt(*volume, index, &number);
        if (status != kQvsOk) return status;
        for (PhysDiskObject* p = volume->members; p != nullptr && disk == nullptr; p = p->next) {
            if (p->info.raid.physDiskNumber == number) disk = p;
        }
        if (disk == nullptr) return kQvsFailed;
    } else {
        const QvsLib2Status status = FindPhysDisk(diskKey, &disk);
        if (status != kQvsOk) return status;
    }
    // On failure nothing is copied and the caller's size is left as it was.
    PhysDiskInfo record;
    const QvsLib2Status status = FillPhysDiskInfo(*disk, record);
    if (status != kQvsOk) return status;
    CopyRecordOut(&record, sizeof record, buffer, size);
    return kQvsOk;
}

// By index, the position is in the adapter's hot-spare list as scanned, not as the firmware lists
// them now. By key, FindPhysDisk would also accept a volume member.
QvsLib2Status QvsLib2GetHotSpareInfo(const uint32_t* hotSpareKey, uint32_t index, const uint32_t* adapterKey,
                                     uint32_t byIndex, void* buffer, uint32_t* size) {
    PhysDiskObject* disk = nullptr;
    if (byIndex) {
        AdapterObject* adapter = nullptr;
        const QvsLib2Status status = FindAdapter(adapterKey, &adapter);
        if (status != kQvsOk) return status;
        disk = ObjectAt(adapter->hotSpares, index);
        if (disk == nullptr) return kQvsFailed;
    } else {
        const QvsLib2Status status = FindPhysDisk(hotSpareKey, &disk);
        if (status != kQvsOk) return status;
    }
    PhysDiskInfo record;
    const QvsLib2Status status = FillPhysDiskInfo(*disk, record);
    if (status != kQvsOk) return status;
    CopyRecordOut(&record, sizeof record, buffer, size);
    return kQvsOk;
}
