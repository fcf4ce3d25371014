// Global hot spares: whether a drive can protect a volume, and adding or
// removing one.
#include "lib/api/hot_spare.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "lib/config_page.h"
#include "lib/hot_spare.h"
#include "lib/physdisk_info.h"
#include "lib/raid_action.h"
#include "lib/raid_checks.h"
#include "lib/scan.h"
#include "platform/pal.h"

namespace {

// Pool number placed in the low 16 bits of the create action data.
constexpr uint8_t kGlobalPool = 1;

// The size each member must hold, from the volume's pages.
QvsLib2Status RequiredMemberSize(VolumeObject& v, uint64_t* required) {
    uint8_t* vol0 = nullptr;
    uint32_t size = 0;
    QvsLib2Status status = ReadPageAlloc(&v.adapter->id.key, page::kTypeRaidVolume, 0, 0,
                                         page::kFormVolumeByHandle | v.devHandle, &vol0, &size);
    if (status != kQvsOk) return status;
    const uint64_t maxLba = wire::Get64(vol0, page::vol0::kMaxLba);
    const uint32_t members = wire::Get8(vol0, page::vol0::kNumMembers);
    PalFree(vol0);
    // Zero members would divide by zero below, and without a member list there is no block size to
    // read.
    if (members == 0 || v.members == nullptr) return kQvsFailed;
    PhysDiskInfo first;
    // The block size is taken from the first member alone.
    status = FillPhysDiskInfo(*v.members, first);
    if (status != kQvsOk) return status;
    // The volume's bytes split evenly over its members: maxLba 2000 with 512-byte blocks over 4
    // members gives 256000; a mirrored type doubles it to 512000.
    uint64_t bytes = maxLba * first.raid.blockSize / members;
    // Mirrored layouts keep two copies of every block.
    if (IsMirroredType(v.volumeType)) bytes *= 2;
    *required = bytes;
    return kQvsOk;
}

// The kind of the volume's first member whose device page can be read;
// read says whether any could.
DriveKind VolumeKind(VolumeObject& v, bool* read) {
    for (PhysDiskObject* m = v.members; m != nullptr; m = m->next) {
        // KindOfDevice sets read; the first member it could read decides the kind.
        const DriveKind kind = KindOfDevice(*v.adapter, m->info.raid.devHandle, read);
        if (*read) return kind;
    }
    *read = false;
    return DriveKind::Neither;
}

}  // namespace

QvsLib2Status CheckHotSpareFor(const HotSpareCandidate& c, VolumeObject& v, CreateErrorList* errors,
                               bool* undecided) {
    QvsLib2Status result = kQvsOk;
    // Marks the result as not a proof, for a check that could not be carried out.
    auto unknown = [&] {
        if (undecided != nullptr) *undecided = true;
    };
    auto note = [&](QvsLib2Status s) {
        // Keeps the first status passed while result is still kQvsOk; kQvsErrorListFull replaces
        // any earlier one so the caller learns the list overflowed.
        if (s == kQvsErrorListFull || result == kQvsOk) result = s;
    };
    AdapterObject& a = *v.adapter;
    // A spare only protects volumes of its own adapter.
    if (c.adapter != &a) {
        AppendCreateError(errors, createerr::kHotSpareOtherAdapter, a.id.key);
        return kQvsFailed;
    }
    // RAID 0 has no redundancy to rebuild onto a spare.
    if (v.volumeType == page::vol0::kTypeRaid0) {
        AppendCreateError(errors, createerr::kNoRedundantVolumes, 0);
        return kQvsFailed;
    }
    const uint32_t blockMode = AdapterBlockMode(a);
    AdapterRaidLimits limits;
    const bool limitsRead = ReadRaidLimits(a, limits) == kQvsOk;
    const uint32_t spares = GlobalHotSpareCount(a);
    // The count and suitability checks apply only to a new spare; an existing one passes device
    // null.
    if (c.device != nullptr) {
        // With the limits unreadable, one spare is taken as the most allowed.
        const uint32_t maxSpares = limitsRead ? Ioc6Byte(limits, page::ioc6::kMaxGlobalHotSpares) : 1;
        if (spares >= maxSpares) note(AppendCreateError(errors, createerr::kMaxHotSpares, maxSpares));
        // An existing spare is already counted among the configured drives;
        // only a new one can push the adapter past its limit.
        if (limitsRead && limits.configuredDisks + spares >= Ioc6Byte(limits, page::ioc6::kMaxPhysDisks)) {
            note(AppendCreateError(errors, createerr::kTooManyConfigurable, 0));
        }
        const uint32_t reason = UnsuitabilityReason(*c.device, blockMode);
        if (reason != 0) {
            note(AppendCreateError(errors, createerr::kInvalidDrive,
                                   InvalidDriveValue(reason, c.device->bus, c.device->target)));
        }
    }

    const CompatibilityRequest pair{&v.id.key, &c.key, 0};
    CompatibilityResult candidate{};
    const QvsLib2Status checked = QvsLib2CheckCompatibility(&a.id.key, &pair, &candidate);
    // kQvsRaidActionFailed counts as no finding; any other failure marks the answer undecided and
    // the result failed.
    if (checked != kQvsOk) {
        if (checked != kQvsRaidActionFailed) unknown();
        note(checked == kQvsRaidActionFailed ? kQvsOk : kQvsFailed);
    } else if (candidate.state == kCompatNotCompatible) {
        // Asked again for the volume alone only to describe the mix; its status is ignored and
        // source may stay zeroed.
        const CompatibilityRequest alone{&v.id.key, nullptr, 1};
        CompatibilityResult source{};
        QvsLib2CheckCompatibility(&a.id.key, &alone, &source);
        note(AppendCreateError(errors, createerr::kDriveMix, MixBits(source, candidate, blockMode, true)));
    }

    if (v.members == nullptr) return kQvsFailed;
    bool volumeKindRead = false, driveKindRead = false;
    const DriveKind volumeKind = VolumeKind(v, &volumeKindRead);
    const DriveKind driveKind = KindOfDevice(a, c.devHandle, &driveKindRead);
    // When only one of the two kinds could be read, a mismatch below proves nothing.
    if (volumeKindRead != driveKindRead) unknown();
    if (volumeKind != driveKind) note(AppendCreateError(errors, createerr::kSasSataMix, 0));

    uint64_t required = 0;
    // The size check is skipped when the volume's pages cannot give the required size; the drive's
    // usable size leaves out the adapter's metadata reserve.
    if (RequiredMemberSize(v, &required) == kQvsOk && required > UsableSize(*c.identity, MetadataReserve(a))) {
        note(AppendCreateError(errors, createerr::kHotSpareTooSmall, required));
    }
    return result;
}

QvsLib2Status QvsLib2CreateHotSpare(const uint32_t* deviceKey, CreateErrorList* errors, uint32_t commit) {
    DeviceObject* d = nullptr;
    QvsLib2Status status = FindDevice(deviceKey, &d);
    if (status != kQvsOk) return status;
    AdapterObject& a = *d->adapter;
    // Returns whatever AppendCreateError answers for the finding.
    if (a.volumes == nullptr) return AppendCreateError(errors, createerr::kNoVolumes, 0);
    bool anyRedundant = false;
    for (VolumeObject* v = a.volumes; v != nullptr; v = v->next) {
        if (v->volumeType != page::vol0::kTypeRaid0) anyRedundant = true;
    }
    if (!anyRedundant) {
        AppendCreateError(errors, createerr::kNoRedundantVolumes, 0);
        return kQvsFailed;
    }
    const HotSpareCandidate candidate{&a, d->id.key, d->info.identity.devHandle, &d->info.identity, d};
    status = kQvsFailed;
    // Each redundant volume is checked in turn, so every refusing volume adds its findings; the
    // loop stops at the first volume that accepts the drive or once the error list is full.
    for (VolumeObject* v = a.volumes; v != nullptr; v = v->next) {
        if (v->volumeType == page::vol0::kTypeRaid0) continue;
        status = CheckHotSpareFor(candidate, *v, errors);
        if (status == kQvsOk || status == kQvsErrorListFull) break;
    }
    // commit 0 only runs the checks and returns their status.
    if (status != kQvsOk || !commit) return status;

    // Device handle in the high 16 bits, pool in the low: handle 0x0009 gives 0x00090001.
    const uint32_t actionData = kGlobalPool | (static_cast<uint32_t>(d->info.identity.devHandle) << 16);
    status = IssueRaidAction({&a, 0, 0}, raidaction::kCreateHotSpare, actionData, nullptr, nullptr, nullptr);
    if (status != kQvsOk) return status;

    // The model is only updated after the controller has accepted the action.
    auto* spare = static_cast<PhysDiskObject*>(PalMalloc(sizeof(PhysDiskObject)));
    if (spare == nullptr) return kQvsNoMemory;
    spare->adapter = &a;
    // The key carries the adapter's IOC number; bus and target come from the device.
    AssignKey(spare->id, kClassPhysDisk, a.id.iocNumber);
    spare->id.bus = d->bus;
    spare->id.target = d->target;
    spare->bus = d->bus;
    spare->target = d->target;
    spare->info.physDiskKey = spare->id.key;
    AppendObject(a.hotSpares, spare);
    // Finds the physical disk page for this device handle to fill number and pool; kQvsStopWalk
    // ends the walk at the match, and without a match these fields are not set here.
    WalkPhysDisks(a, [&](const uint8_t* disk0) -> QvsLib2Status {
        if (wire::Get16(disk0, page::disk0::kDevHandle) != d->info.identity.devHandle) return kQvsOk;
        spare->info.raid.physDiskNumber = wire::Get8(disk0, page::disk0::kDiskNumber);
        spare->info.raid.hotSparePool = wire::Get8(disk0, page::disk0::kHotSparePool);
        spare->info.raid.bus = d->bus;
        spare->info.raid.target = d->target;
        spare->info.raid.devHandle = d->info.identity.devHandle;
        return kQvsStopWalk;
    });
    return kQvsOk;
}

QvsLib2Status QvsLib2DeleteHotSpare(const uint32_t* hotSpareKey) {
    PhysDiskObject* spare = nullptr;
    QvsLib2Status status = FindPhysDisk(hotSpareKey, &spare);
    if (status != kQvsOk) return status;
    AdapterObject& a = *spare->adapter;
    // The controller names the spare by its physical disk number; the object leaves the model only
    // once the action succeeds.
    status = IssueRaidAction({&a, 0, spare->info.raid.physDiskNumber}, raidaction::kDeleteHotSpare, 0, nullptr, nullptr,
                             nullptr);
    if (status != kQvsOk) return status;
    UnlinkObject(a.hotSpares, spare);
    PalFree(spare);
    return kQvsOk;
}
