// RAID actions on a whole volume: delete (0x03), activate (0x11), start and
// stop of a RAID function (0x21, 0x22); and the vendor action (0x81), which
// this firmware does not offer.
#include <algorithm>

#include "emu/engine/raid_engine.h"
#include "emu/engine/settings.h"
#include "emu/functions/raid/raid_actions.h"
#include "emu/functions/raid/raid_refusal.h"

namespace emu {

namespace {

constexpr size_t kVolumeHandleAt = 4;
constexpr size_t kActionDataAt = 16;
constexpr uint32_t kZeroFirstBlock = 0x1;
// RAID functions (action data byte 0) and their options (byte 1).
constexpr uint8_t kFunctionConsistencyCheck = 2;
constexpr uint8_t kLastOption = 1;

Volume* VolumeOf(Adapter& a, const Request& req, Reply& r) {
    Volume* v = FindVolume(a, Get16(req.frame, kVolumeHandleAt));
    if (!v) Refuse(req, r, Refusal::NoSuchVolume);
    return v;
}

// The function a start or stop names, or the refusal it earns.
Refusal RaidFunctionOf(const Request& req) {
    uint32_t data = Get32(req.frame, kActionDataAt);
    if (((data >> 8) & 0xFF) > kLastOption) return Refusal::Malformed;
    if ((data & 0xFF) != kFunctionConsistencyCheck) return Refusal::FunctionUnsupported;
    return Refusal::None;
}

}  // namespace

// The members go back to the host as plain drives; each remembers whether
// its first block was cleared, so nothing reads the old volume's data as a
// partition table later.
void RaidActionDeleteVolume(Adapter& a, const Request& req, Reply& r) {
    Volume* v = VolumeOf(a, req, r);
    if (!v) return;
    bool zero = Get32(req.frame, kActionDataAt) & kZeroFirstBlock;
    uint16_t handle = v->handle;
    for (const auto& m : v->members) {
        auto pd = std::find_if(a.physDisks.begin(), a.physDisks.end(),
                               [&](const PhysDisk& p) { return p.number == m.physDiskNumber; });
        if (pd == a.physDisks.end()) continue;
        if (Device* d = FindDevice(a, pd->handle)) d->firstBlockZeroed = zero;
        LogEvent(a, EventLocale::PhysDisk, EventCode::DiskRemovedFromVolume, {handle, pd->number, pd->handle, 0, 0, 0});
        a.physDisks.erase(pd);
    }
    a.volumes.erase(a.volumes.begin() + (v - a.volumes.data()));
    LogEvent(a, EventLocale::Volume, EventCode::VolumeDeleted, {handle, 0, 0, zero ? uint8_t{1} : uint8_t{0}, 0, 0});
    r.changed = true;
}

// An inactive volume (its drives carry another controller's configuration)
// joins this controller's configuration, within its limits.
void RaidActionActivateVolume(Adapter& a, const Request& req, Reply& r) {
    Volume* v = VolumeOf(a, req, r);
    if (!v) return;
    if (raid::IsActive(*v)) return Refuse(req, r, Refusal::NotInactive);
    RaidLimits limits = LimitsOf(a);
    if (v->foreign && raid::ActiveVolumes(a) >= limits.maxVolumes) return Refuse(req, r, Refusal::VolumeLimit);
    size_t joining = v->foreign ? v->members.size() : 0;
    if (raid::ConfiguredDisks(a) + raid::HotSpares(a) + joining > limits.maxPhysDisks)
        return Refuse(req, r, Refusal::PhysDiskLimit);
    v->foreign = false;
    v->statusFlags = (v->statusFlags & ~raid::volume_flag::kInactive) | raid::volume_flag::kEnabled;
    v->inactiveStatus = 0;
    LogEvent(a, EventLocale::Volume, EventCode::VolumeActivated, {v->handle, 0, 0, 0, 0, 0});
    raid::MembersChanged(a, *v);
    r.changed = true;
}

void RaidActionStartFunction(Adapter& a, const Request& req, Reply& r) {
    Volume* v = VolumeOf(a, req, r);
    if (!v) return;
    if (Refusal why = RaidFunctionOf(req); why != Refusal::None) return Refuse(req, r, why);
    if (!raid::IsActive(*v)) return Refuse(req, r, Refusal::VolumeState);
    if (!raid::IsMirrored(v->type)) return Refuse(req, r, Refusal::NoRedundancy);
    if (Manufacturing10Flags(a) & mfg10::kCheckDisabled) return Refuse(req, r, Refusal::CheckDisabled);
    if (v->operation.kind != raid::kNoOperation) return Refuse(req, r, Refusal::OperationRunning);
    if (v->state != raid::volume_state::kOptimal) return Refuse(req, r, Refusal::VolumeState);
    raid::StartOperation(a, *v, raid::kConsistencyCheck);
    r.changed = true;
}

void RaidActionStopFunction(Adapter& a, const Request& req, Reply& r) {
    Volume* v = VolumeOf(a, req, r);
    if (!v) return;
    if (Refusal why = RaidFunctionOf(req); why != Refusal::None) return Refuse(req, r, why);
    if (v->operation.kind != raid::kConsistencyCheck) return Refuse(req, r, Refusal::NoOperation);
    raid::StopOperation(a, *v);
    r.changed = true;
}

void RaidActionVendor(Adapter&, const Request& req, Reply& r) { Refuse(req, r, Refusal::VendorAction); }

}  // namespace emu
