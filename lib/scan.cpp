// The adapter scan that builds the object model: devices the host can
// address, RAID volumes with their members, and hot spares.
#include "lib/scan.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "lib/config_page.h"
#include "lib/context.h"
#include "lib/identity.h"
#include "lib/mapping.h"
#include "lib/physdisk_info.h"
#include "platform/common/profile_traits.h"
#include "platform/pal.h"

namespace {

// The device walk passes over any device page with none of these kind bits.
constexpr uint32_t kTakenDeviceKinds = page::sasdev0::kInfoSspTarget | page::sasdev0::kInfoStpTarget |
                                       page::sasdev0::kInfoSataDevice | page::sasdev0::kInfoAtapi |
                                       page::sasdev0::kInfoSep;
// The host-visible volume check reads only this many bytes of volume page 0, because it uses only
// the state.
constexpr uint32_t kVolumeStatusReadSize = 44;

// Device handles of the RAID physical disks and of their paths. Walking the
// disk pages once per scan keeps the member test from growing with devices
// times disks.
struct HandleSet {
    uint16_t* handles = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    // Capacity grows 64, 128, 256 and so on. If an allocation fails, the set is left as it was and
    // false is returned.
    bool Add(uint16_t handle) {
        if (count == capacity) {
            const uint32_t grown = capacity == 0 ? 64 : capacity * 2;
            auto* bigger = static_cast<uint16_t*>(PalMalloc(grown * sizeof(uint16_t)));
            if (bigger == nullptr) return false;
            // On the first growth handles is null and count is 0, so nothing is copied.
            PalMemCpy(bigger, handles, count * sizeof(uint16_t));
            PalFree(handles);
            handles = bigger;
            capacity = grown;
        }
        handles[count++] = handle;
        return true;
    }
    // Linear search. The set may hold duplicates, which do not change the answer.
    bool Contains(uint16_t handle) const {
        for (uint32_t i = 0; i < count; ++i) {
            if (handles[i] == handle) return true;
        }
        return false;
    }
    ~HandleSet() { PalFree(handles); }
};

// A disk without page 1 has no further paths; one whose page 1 could not be
// read leaves the member set unknown, which fails the scan.
QvsLib2Status AddPathHandles(AdapterObject& a, uint8_t number, HandleSet& set) {
    uint8_t* disk1 = nullptr;
    uint32_t size = 0;
    const QvsLib2Status status =
        ReadPageAlloc(&a.id.key, page::kTypeRaidPhysDisk, 1, 0, page::kFormDiskByNumber | number, &disk1, &size);
    if (status == kQvsConfigNoSuchPage) return kQvsOk;
    if (status != kQvsOk) return status;
    // A page no larger than the path count's offset counts as having no paths. Each path entry
    // must lie wholly inside the page, or the loop stops.
    const uint32_t paths = size > page::disk1::kNumPaths ? wire::Get8(disk1, page::disk1::kNumPaths) : 0;
    for (uint32_t i = 0; i < paths; ++i) {
        const uint32_t at = page::disk1::kPaths + i * page::disk1::kPathSize;
        if (at + page::disk1::kPathSize > size) break;
        set.Add(wire::Get16(disk1, at + page::disk1::kPathDevHandle));
    }
    PalFree(disk1);
    return kQvsOk;
}

// Each disk adds its own handle and its paths' handles; a failed page 1 read ends the walk with
// that status.
QvsLib2Status CollectPhysDiskHandles(AdapterObject& a, HandleSet& set) {
    return WalkPhysDisks(a, [&](const uint8_t* disk0) {
        set.Add(wire::Get16(disk0, page::disk0::kDevHandle));
        return AddPathHandles(a, wire::Get8(disk0, page::disk0::kDiskNumber), set);
    });
}

// Allocates a device, keys it in the device class under the adapter's IOC number and appends it to
// the adapter's list; returns null if allocation fails.
DeviceObject* NewDevice(AdapterObject& a, uint16_t handle, uint32_t bus, uint32_t target) {
    auto* d = static_cast<DeviceObject*>(PalMalloc(sizeof(DeviceObject)));
    if (d == nullptr) return nullptr;
    d->adapter = &a;
    AssignKey(d->id, kClassDevice, a.id.iocNumber);
    d->bus = bus;
    d->target = target;
    d->info.deviceKey = d->id.key;
    d->info.identity.devHandle = handle;
    d->info.identity.bus = bus;
    d->info.identity.target = target;
    AppendObject(a.devices, d);
    return d;
}

// A device that cannot be identified stays in the model with where it is and
// why it could not be identified: leaving it out would tell every command
// that its bay is empty.
QvsLib2Status AddIdentifiedDevice(AdapterObject& a, uint16_t handle) {
    uint32_t bus = 0, target = 0;
    // Bus and target stay 0 unless the profile numbers devices for the host. A failed mapping
    // returns before any object is made.
    if (profile::kTraits.hostDeviceNumbers) {
        const QvsLib2Status mapped = MapHandleToBusTarget(a, handle, &bus, &target);
        if (mapped != kQvsOk) return mapped;
    }
    DeviceObject* d = NewDevice(a, handle, bus, target);
    if (d == nullptr) return kQvsNoMemory;
    const IdentityTarget t{&a, false, handle, 0};
    // The walk's own read of this page answers it: where the device is, is
    // known.
    FillSasLocation(t, d->info.identity, true);
    // A failed identity read still returns success. The status and status block are kept on the
    // object, its type is set to unknown and infoFilled stays unset.
    const QvsLib2Status identified = FillScsiIdentity(t, d->info.identity, &d->peripheralType, false);
    if (identified != kQvsOk) {
        d->identityStatus = identified;
        QvsLib2GetLastStatus(&d->identityFailure);
        d->peripheralType = kPeripheralUnknown;
        d->info.peripheralType = kPeripheralUnknown;
        return kQvsOk;
    }
    d->info.peripheralType = d->peripheralType;
    d->infoFilled = 1;
    return kQvsOk;
}

// What one scan learnt on its way that a later part checks against.
struct ScanNotes {
    // The volumes RAID configuration page 0 lists; -1 until it was read.
    int32_t configuredVolumes = -1;
};

// Counts configuration elements of volume type, with the same bounds checks as the walks: three
// elements of which two are volumes give 2.
uint32_t ConfiguredVolumes(const uint8_t* config, uint32_t size) {
    const uint32_t elements = size > page::raidcfg0::kNumElements ? wire::Get8(config, page::raidcfg0::kNumElements) : 0;
    uint32_t volumes = 0;
    for (uint32_t i = 0; i < elements; ++i) {
        const uint32_t at = page::raidcfg0::kElements + i * page::raidcfg0::kElementSize;
        if (at + page::raidcfg0::kElementSize > size) break;
        const uint16_t flags = wire::Get16(config, at + page::raidcfg0::kElementFlags);
        if ((flags & page::raidcfg0::kElementTypeMask) == page::raidcfg0::kElementTypeVolume) ++volumes;
    }
    return volumes;
}

// No such page records zero configured volumes and is passed up; success records the count; any
// other error leaves the note at -1. The caller frees *config.
QvsLib2Status ReadRaidConfig(AdapterObject& a, ScanNotes& notes, uint8_t** config, uint32_t* size) {
    *config = nullptr;
    *size = 0;
    const QvsLib2Status status = ReadPageAlloc(&a.id.key, page::kTypeExtended, 0, page::kExtRaidConfig,
                                               page::kFormActiveConfig, config, size);
    if (status == kQvsConfigNoSuchPage) {
        notes.configuredVolumes = 0;
        return kQvsConfigNoSuchPage;
    }
    if (status == kQvsOk) notes.configuredVolumes = static_cast<int32_t>(ConfiguredVolumes(*config, *size));
    return status;
}

QvsLib2Status AddHostVisibleVolumes(AdapterObject& a, ScanNotes& notes) {
    uint8_t* config = nullptr;
    uint32_t size = 0;
    QvsLib2Status status = ReadRaidConfig(a, notes, &config, &size);
    // An adapter without the configuration page has no host-visible volumes.
    if (status == kQvsConfigNoSuchPage) return kQvsOk;
    if (status != kQvsOk) return status;
    const uint32_t elements = size > page::raidcfg0::kNumElements ? wire::Get8(config, page::raidcfg0::kNumElements) : 0;
    for (uint32_t i = 0; i < elements && status == kQvsOk; ++i) {
        const uint32_t at = page::raidcfg0::kElements + i * page::raidcfg0::kElementSize;
        if (at + page::raidcfg0::kElementSize > size) break;
        const uint16_t flags = wire::Get16(config, at + page::raidcfg0::kElementFlags);
        if ((flags & page::raidcfg0::kElementTypeMask) != page::raidcfg0::kElementTypeVolume) continue;
        const uint16_t handle = wire::Get16(config, at + page::raidcfg0::kElementVolDevHandle);
        uint8_t vol0[kVolumeStatusReadSize] = {};
        const QvsLib2Status read = ReadPage(&a.id.key, page::kTypeRaidVolume, 0, 0,
                                            page::kFormVolumeByHandle | handle, vol0, sizeof vol0);
        // When one element's volume page is missing, the loop ends, keeping the volumes already
        // added and success.
        if (read == kQvsConfigNoSuchPage) break;
        // A volume left out for a failed read would be a disk the host has
        // that the lists do not.
        if (read != kQvsOk) {
            status = read;
            break;
        }
        const uint8_t state = wire::Get8(vol0, page::vol0::kState);
        // Missing and failed volumes get no device. The loop condition checks status, so the first
        // failed AddIdentifiedDevice also stops it.
        if (state == page::vol0::kStateMissing || state == page::vol0::kStateFailed) continue;
        status = AddIdentifiedDevice(a, handle);
    }
    PalFree(config);
    return status;
}

QvsLib2Status DeviceScan(AdapterObject& a, const HandleSet& members, ScanNotes& notes) {
    // Walks the device pages with get-next from the start handle, each read naming the previous
    // handle. The guard bounds the walk, and a guard failure ends the scan.
    WalkGuard guard(WalkLimit(a.iocFacts, sizeof a.iocFacts, WalkOf::kDevices));
    uint32_t previous = page::kStartHandle;
    for (;;) {
        uint8_t dev0[page::sasdev0::kSize] = {};
        const QvsLib2Status status = ReadPage(&a.id.key, page::kTypeExtended, 0, page::kExtSasDevice,
                                              page::kFormGetNext | previous, dev0, sizeof dev0);
        if (status == kQvsConfigNoSuchPage) break;
        if (status != kQvsOk) return status;
        const uint16_t handle = wire::Get16(dev0, page::sasdev0::kDevHandle);
        const QvsLib2Status taken = guard.Take(handle);
        if (taken != kQvsOk) return taken;
        // The walk position advances before the filters, so a skipped device still moves the walk
        // on.
        previous = handle;
        const uint32_t kinds = wire::Get32(dev0, page::sasdev0::kDeviceInfo);
        if (!(kinds & kTakenDeviceKinds)) continue;
        if (wire::Get8(dev0, page::sasdev0::kAccessStatus) == page::sasdev0::kAccessStatusUnusable) continue;
        // With IR enabled, handles of RAID physical disks and of their paths are not added as
        // devices.
        if (a.irEnabled && members.Contains(handle)) continue;
        const QvsLib2Status added = AddIdentifiedDevice(a, handle);
        if (added != kQvsOk) return added;
    }
    // Volumes are added after the walk, and only with IR enabled; this step also reads the
    // configuration and notes its volume count.
    return a.irEnabled ? AddHostVisibleVolumes(a, notes) : kQvsOk;
}

QvsLib2Status AddVolume(AdapterObject& a, const uint8_t* vol0, uint32_t size) {
    auto* v = static_cast<VolumeObject*>(PalMalloc(sizeof(VolumeObject)));
    if (v == nullptr) return kQvsNoMemory;
    // Appended before its fields are set, so a later failure still leaves it on the list for
    // ReleaseModel.
    AppendObject(a.volumes, v);
    v->adapter = &a;
    const uint32_t flags = wire::Get32(vol0, page::vol0::kStatusFlags);
    const bool inactive = flags & page::vol0::kFlagInactive;
    v->devHandle = wire::Get16(vol0, page::vol0::kDevHandle);
    uint32_t bus = 0, target = 0;
    // An inactive volume is not mapped and keeps bus and target 0.
    if (!inactive) {
        const QvsLib2Status mapped = MapHandleToBusTarget(a, v->devHandle, &bus, &target);
        if (mapped != kQvsOk) return mapped;
    }
    v->volumeType = wire::Get8(vol0, page::vol0::kType);
    v->hotSparePool = wire::Get8(vol0, page::vol0::kHotSparePool);
    AssignKey(v->id, kClassVolume, a.id.iocNumber);
    v->id.bus = bus;
    v->id.target = target;

    const uint8_t state = wire::Get8(vol0, page::vol0::kState);
    const bool healthy = state != page::vol0::kStateMissing && state != page::vol0::kStateFailed;
    // An active, healthy, enabled volume must already have a device with its handle from the
    // device scan. That device is marked as a RAID volume and carries the volume's key; if no such
    // device exists, the result is kQvsInvalidKey.
    if (!inactive && healthy && (flags & page::vol0::kFlagEnabled)) {
        DeviceObject* host = nullptr;
        for (DeviceObject* d = a.devices; d != nullptr && host == nullptr; d = d->next) {
            if (d->info.identity.devHandle == v->devHandle) host = d;
        }
        if (host == nullptr) return kQvsInvalidKey;
        host->peripheralType = kPeripheralRaidVolume;
        host->info.peripheralType = kPeripheralRaidVolume;
        host->info.volumeKey = v->id.key;
    }

    const uint32_t members = wire::Get8(vol0, page::vol0::kNumMembers);
    for (uint32_t i = 0; i < members; ++i) {
        const uint32_t at = page::vol0::kMembers + i * page::vol0::kMemberSize;
        // A member whose entry runs past the page stops the loop; each member disk takes the
        // volume's bus and target.
        if (at + page::vol0::kMemberSize > size) break;
        const uint8_t number = wire::Get8(vol0, at + page::vol0::kMemberDiskNumber);
        uint8_t disk0[page::disk0::kSize] = {};
        const QvsLib2Status read = ReadPage(&a.id.key, page::kTypeRaidPhysDisk, 0, 0, page::kFormDiskByNumber | number,
                                            disk0, sizeof disk0);
        // A member without a disk page is left out without failing.
        if (read == kQvsConfigNoSuchPage) continue;
        // A member left out for a failed read would make the volume look
        // healthier than it is.
        if (read != kQvsOk) return read;
        PhysDiskObject* disk = nullptr;
        AddPhysDiskObject(a, v->members, number, bus, target, &disk);
        // A null disk after AddPhysDiskObject is taken as an allocation failure.
        if (disk == nullptr) return kQvsNoMemory;
        disk->info.raid.physDiskMap = wire::Get8(vol0, at + page::vol0::kMemberMap);
        disk->info.raid.raidSetNumber = wire::Get8(vol0, at + page::vol0::kMemberRaidSet);
    }
    return kQvsOk;
}

// The volumes the get-next walk met must be at least those the
// configuration lists: a walk that ended early (a firmware that answered "no
// such page" too soon) has not found that the others are gone.
QvsLib2Status CheckVolumesAgainstConfig(AdapterObject& a, ScanNotes& notes) {
    // Reads the configuration only when the device scan did not, and an absent page counts as zero
    // volumes. Three configured volumes with two found gives kQvsListIncomplete.
    if (notes.configuredVolumes < 0) {
        uint8_t* config = nullptr;
        uint32_t size = 0;
        const QvsLib2Status status = ReadRaidConfig(a, notes, &config, &size);
        PalFree(config);
        if (status != kQvsOk && status != kQvsConfigNoSuchPage) return status;
    }
    return CountObjects(a.volumes) < static_cast<uint32_t>(notes.configuredVolumes) ? kQvsListIncomplete : kQvsOk;
}

QvsLib2Status RaidScan(AdapterObject& a, ScanNotes& notes) {
    // A get-next walk over the volume pages from the start handle, followed by the count check and
    // then the hot spares.
    WalkGuard guard(WalkLimit(a.iocFacts, sizeof a.iocFacts, WalkOf::kVolumes));
    uint32_t previous = page::kStartHandle;
    for (;;) {
        uint8_t* vol0 = nullptr;
        uint32_t size = 0;
        const QvsLib2Status status = ReadPageAlloc(&a.id.key, page::kTypeRaidVolume, 0, 0,
                                                   page::kFormGetNext | previous, &vol0, &size);
        if (status == kQvsConfigNoSuchPage) break;
        if (status != kQvsOk) return status;
        const uint16_t handle = wire::Get16(vol0, page::vol0::kDevHandle);
        QvsLib2Status added = guard.Take(handle);
        // The page is freed before the result is checked, so it is released on both a guard
        // failure and a failed AddVolume.
        if (added == kQvsOk) added = AddVolume(a, vol0, size);
        PalFree(vol0);
        if (added != kQvsOk) return added;
        previous = handle;
    }
    const QvsLib2Status counted = CheckVolumesAgainstConfig(a, notes);
    if (counted != kQvsOk) return counted;
    return WalkPhysDisks(a, [&](const uint8_t* disk0) {
        // Only disks in hot-spare state are kept, with bus and target 0. An allocation failure
        // returns a nonzero status that ends the walk.
        if (wire::Get8(disk0, page::disk0::kState) != page::disk0::kStateHotSpare) return kQvsOk;
        PhysDiskObject* disk = nullptr;
        AddPhysDiskObject(a, a.hotSpares, wire::Get8(disk0, page::disk0::kDiskNumber), 0, 0, &disk);
        return disk != nullptr ? kQvsOk : kQvsNoMemory;
    });
}

// Unlinks through a pointer to the link, so the head and inner nodes are removed the same way.
// Devices with member handles that are marked as RAID volumes stay.
void RemoveMembersFromDevices(AdapterObject& a, const HandleSet& members) {
    DeviceObject** link = &a.devices;
    while (*link != nullptr) {
        DeviceObject* d = *link;
        if (members.Contains(d->info.identity.devHandle) && d->peripheralType != kPeripheralRaidVolume) {
            *link = d->next;
            PalFree(d);
        } else {
            link = &d->next;
        }
    }
}

}  // namespace

void ReleaseModel(AdapterObject& a) {
    ReleaseObjects(a.devices);
    // Each volume's members are released before the volume list, whose nodes hold the members'
    // list heads.
    for (VolumeObject* v = a.volumes; v != nullptr; v = v->next) ReleaseObjects(v->members);
    ReleaseObjects(a.volumes);
    ReleaseObjects(a.hotSpares);
}

// Order matters. Member handles come first because the device scan filters on them. The device
// scan precedes the RAID scan, which looks for each volume's device and reuses the configuration
// count noted along the way.
QvsLib2Status ScanAdapter(AdapterObject& a) {
    const uint32_t flags = g_library->discoveryFlags;
    HandleSet members;
    ScanNotes notes;
    QvsLib2Status result = kQvsOk;
    if (a.irEnabled) result = CollectPhysDiskHandles(a, members);
    if (result == kQvsOk && !(flags & kDiscoverSkipDeviceScan)) result = DeviceScan(a, members, notes);
    // The RAID scan runs even after an earlier failure; the first failure is the one returned and
    // stored.
    if (a.irEnabled && !(flags & kDiscoverSkipRaidScan)) {
        const QvsLib2Status raid = RaidScan(a, notes);
        if (result == kQvsOk) result = raid;
    }
    // Member devices are removed whatever the outcome.
    if (a.irEnabled) RemoveMembersFromDevices(a, members);
    a.scanStatus = result;
    return result;
}

QvsLib2Status QvsLib2RescanAdapter(const uint32_t* adapterKey) {
    AdapterObject* a = nullptr;
    const QvsLib2Status status = FindAdapter(adapterKey, &a);
    if (status != kQvsOk) return status;
    // The whole model is released first; a failed scan leaves what it built and records the status
    // in scanStatus.
    ReleaseModel(*a);
    return ScanAdapter(*a);
}
