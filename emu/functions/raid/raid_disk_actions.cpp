// RAID actions on one physical disk: offline (0x0A), online (0x0B), fail
// (0x0F), and global hot spares: create (0x1D) and delete (0x1E).
#include <algorithm>

#include "emu/engine/raid_engine.h"
#include "emu/engine/settings.h"
#include "emu/functions/raid/raid_actions.h"
#include "emu/functions/raid/raid_refusal.h"

namespace emu {

namespace {

namespace ds = raid::disk_state;
namespace why = raid::offline_reason;

constexpr size_t kPhysDiskNumberAt = 6;
constexpr size_t kActionDataAt = 16;
constexpr uint32_t kGlobalHotSpareCapability = 0x01;

PhysDisk* DiskOf(Adapter& a, const Request& req, Reply& r) {
    PhysDisk* pd = FindPhysDiskByNumber(a, Get8(req.frame, kPhysDiskNumberAt));
    if (!pd) Refuse(req, r, Refusal::NoSuchPhysDisk);
    return pd;
}

int PositionIn(const Volume& v, uint8_t number) {
    for (size_t i = 0; i < v.members.size(); ++i)
        if (v.members[i].physDiskNumber == number) return static_cast<int>(i);
    return -1;
}

// The member's active volume, or the refusal for a disk that is none.
Volume* ActiveVolumeOf(Adapter& a, const PhysDisk& pd, const Request& req, Reply& r) {
    Volume* v = raid::VolumeOfDisk(a, pd.number);
    if (!v || !raid::IsActive(*v)) {
        Refuse(req, r, Refusal::DiskState);
        return nullptr;
    }
    return v;
}

}  // namespace

// Taking a member offline on request is refused when the volume would lose
// data; otherwise the volume goes degraded and a hot spare, if one fits,
// takes the member's place.
void RaidActionDiskOffline(Adapter& a, const Request& req, Reply& r) {
    PhysDisk* pd = DiskOf(a, req, r);
    if (!pd) return;
    Volume* v = ActiveVolumeOf(a, *pd, req, r);
    if (!v) return;
    if (pd->state != ds::kOptimal && pd->state != ds::kOnline && pd->state != ds::kRebuilding)
        return Refuse(req, r, Refusal::DiskState);
    if (raid::DerivedState(a, *v, PositionIn(*v, pd->number)) == raid::volume_state::kFailed)
        return Refuse(req, r, Refusal::WouldFailVolume);
    raid::SetDiskState(a, *pd, v->handle, ds::kOffline, why::kRequested);
    raid::MembersChanged(a, *v);
    r.changed = true;
}

// A member taken offline on request comes back; where another member still
// holds the data it is rebuilt from there. A failed drive is not trusted
// again, and one that left the domain has nothing to bring back.
void RaidActionDiskOnline(Adapter& a, const Request& req, Reply& r) {
    PhysDisk* pd = DiskOf(a, req, r);
    if (!pd) return;
    Volume* v = ActiveVolumeOf(a, *pd, req, r);
    if (!v) return;
    if (pd->state != ds::kOffline || pd->offlineReason == why::kFailed || pd->offlineReason == why::kFailedRequested ||
        pd->missingDrive)
        return Refuse(req, r, Refusal::DiskState);
    bool othersHoldData = raid::IsMirrored(v->type) && raid::DerivedState(a, *v) != raid::volume_state::kFailed;
    if (othersHoldData) pd->statusFlags |= raid::disk_flag::kOutOfSync;
    raid::SetDiskState(a, *pd, v->handle, othersHoldData ? ds::kRebuilding : ds::kOptimal, why::kNone);
    raid::MembersChanged(a, *v);
    r.changed = true;
}

void RaidActionFailDisk(Adapter& a, const Request& req, Reply& r) {
    PhysDisk* pd = DiskOf(a, req, r);
    if (!pd) return;
    if (pd->state == ds::kOffline && pd->offlineReason == why::kFailedRequested) return Refuse(req, r, Refusal::DiskState);
    Volume* v = raid::VolumeOfDisk(a, pd->number);
    raid::SetDiskState(a, *pd, v ? v->handle : 0, ds::kOffline, why::kFailedRequested);
    pd->hotSparePool = 0;
    if (v && raid::IsActive(*v)) raid::MembersChanged(a, *v);
    r.changed = true;
}

void RaidActionCreateHotSpare(Adapter& a, const Request& req, Reply& r) {
    uint32_t data = Get32(req.frame, kActionDataAt);
    auto pool = static_cast<uint8_t>(data & 0xFF);
    auto handle = static_cast<uint16_t>(data >> 16);
    RaidLimits limits = LimitsOf(a);
    if (!(limits.capabilities & kGlobalHotSpareCapability)) return Refuse(req, r, Refusal::FunctionUnsupported);
    if (pool == 0 || (data & 0xFF00)) return Refuse(req, r, Refusal::Malformed);
    Device* d = FindDevice(a, handle);
    if (!d || d->enclosureProcessor) return Refuse(req, r, Refusal::NoSuchDrive);
    if (FindPhysDiskByHandle(a, handle)) return Refuse(req, r, Refusal::DriveInUse);
    if (d->zoned || d->removable || d->lun != 0 || d->accessStatus != 0) return Refuse(req, r, Refusal::NotUsable);
    if (!(d->blockSize == 512 || (d->blockSize == 4096 && FourKMode(a)))) return Refuse(req, r, Refusal::BlockSize);
    if (raid::HotSpares(a) >= limits.maxHotSpares) return Refuse(req, r, Refusal::HotSpareLimit);
    uint8_t number = raid::FreePhysDiskNumber(a);
    if (raid::ConfiguredDisks(a) + raid::HotSpares(a) >= limits.maxPhysDisks || number == 0xFF)
        return Refuse(req, r, Refusal::PhysDiskLimit);
    PhysDisk pd;
    pd.number = number;
    pd.handle = handle;
    pd.state = ds::kHotSpare;
    pd.hotSparePool = pool;
    a.physDisks.insert(std::upper_bound(a.physDisks.begin(), a.physDisks.end(), number,
                                        [](uint8_t n, const PhysDisk& x) { return n < x.number; }),
                       pd);
    LogEvent(a, EventLocale::HotSpare, EventCode::HotSpareCreated, {0, number, handle, pool, 0, 0});
    raid::OfferHotSpares(a);
    r.changed = true;
}

// Releases a hot spare, or a disk that failed while it was one; a member
// is not released this way.
void RaidActionDeleteHotSpare(Adapter& a, const Request& req, Reply& r) {
    PhysDisk* pd = DiskOf(a, req, r);
    if (!pd) return;
    if (raid::VolumeOfDisk(a, pd->number)) return Refuse(req, r, Refusal::DiskState);
    LogEvent(a, EventLocale::HotSpare, EventCode::HotSpareDeleted, {0, pd->number, pd->handle, pd->hotSparePool, 0, 0});
    a.physDisks.erase(a.physDisks.begin() + (pd - a.physDisks.data()));
    r.changed = true;
}

}  // namespace emu
