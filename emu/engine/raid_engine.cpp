/*
 * Tracks how RAID volumes change over time on the shared Adapter. DerivedState computes a volume's
 * state from its members' disk states and from which member positions hold the two copies of a
 * block. MembersChanged is the hub after any member change: it lets a hot spare take over a lost
 * member, starts or stops a rebuild, then stores the new state. Background operations store only
 * their rate and start time. RemainingBlocks works out progress from the clock when asked, and
 * AdvanceOperations finishes each operation whose count has reached zero. Every change is logged
 * through LogEvent.
 */
#include "emu/engine/raid_engine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "emu/engine/clock.h"
#include "emu/engine/settings.h"
#include "emu/model/topology_fill.h"

namespace emu::raid {

namespace {

// Pairs an operation kind with the volume status flag that is set while it runs.
struct OperationFlag {
    OperationKind kind;
    uint32_t flag;
};

// A rebuild shows as a resynchronisation: both copy data onto a member.
constexpr OperationFlag kOperationFlags[] = {
    {kResync, volume_flag::kResyncRunning},
    {kRebuild, volume_flag::kResyncRunning},
    {kConsistencyCheck, volume_flag::kCheckRunning},
    {kBackgroundInit, volume_flag::kInitRunning},
};

// Returns 0 for kNoOperation or an unknown kind, so setting or clearing that flag leaves
// statusFlags unchanged.
uint32_t FlagOf(uint8_t kind) {
    for (const auto& f : kOperationFlags)
        if (f.kind == kind) return f.flag;
    return 0;
}

// Only optimal and online disks count as holding data; rebuilding, hot-spare and offline disks do
// not.
bool Good(uint8_t diskState) { return diskState == disk_state::kOptimal || diskState == disk_state::kOnline; }

// A member whose number names no physical disk reads as offline, so a disk removed from the
// adapter counts as lost.
uint8_t MemberState(const Adapter& a, const VolumeMember& m) {
    const PhysDisk* pd = FindPhysDiskByNumber(a, m.physDiskNumber);
    return pd ? pd->state : disk_state::kOffline;
}

// Member positions that hold the two copies of some block: when both are
// lost the volume has lost data.
std::vector<std::pair<size_t, size_t>> CopyPairs(const Adapter& a, const Volume& v) {
    size_t n = v.members.size();
    std::vector<std::pair<size_t, size_t>> pairs;
    // Type 1 is treated like type 5 only with an even member count and the manufacturing page 10
    // flag set. A three-member type 1 volume stays RAID1E.
    bool striped = v.type == 5 || (v.type == 1 && n % 2 == 0 && (Manufacturing10Flags(a) & mfg10::kEvenRaid1EIsRaid10));
    if (v.type == 2 || striped) {
        // For four members this gives (0,1) and (2,3); with an odd count the last member is left
        // out of any pair.
        for (size_t i = 0; i + 1 < n; i += 2) pairs.emplace_back(i, i + 1);
    } else if (v.type == 1) {
        // RAID1E mirrors each stripe onto the next member, the last onto the first.
        for (size_t i = 0; i < n; ++i) pairs.emplace_back(i, (i + 1) % n);
    }
    return pairs;
}

// The kind is saved before the operation is reset, because both the flag and the log entry need
// it.
void EndOperation(Adapter& a, Volume& v, EventCode how) {
    uint8_t kind = v.operation.kind;
    v.statusFlags &= ~FlagOf(kind);
    v.operation = BackgroundOperation{};
    LogEvent(a, EventLocale::Operation, how, {v.handle, 0, 0, kind, 0, 0});
}

// The entry is logged before the new state is stored, so the old v.state can be recorded as the
// previous value.
void UpdateState(Adapter& a, Volume& v) {
    uint8_t now = DerivedState(a, v);
    if (now == v.state) return;
    LogEvent(a, EventLocale::Volume, EventCode::VolumeStateChanged, {v.handle, 0, 0, now, v.state, 0});
    v.state = now;
}

bool Lost(const Adapter& a, const VolumeMember& m) { return MemberState(a, m) == disk_state::kOffline; }

// A spare fits when it speaks the members' protocol, has their medium and
// block size, and is at least as large as the smallest member (coerced
// sizes, so that drives of one model always replace each other).
PhysDisk* SpareFor(Adapter& a, const Volume& v) {
    const Device* like = nullptr;
    uint64_t smallest = UINT64_MAX;
    for (const auto& m : v.members) {
        const PhysDisk* pd = FindPhysDiskByNumber(a, m.physDiskNumber);
        const Device* d = pd ? DriveOfDisk(a, *pd) : nullptr;
        if (!d) continue;
        if (!like) like = d;
        smallest = std::min(smallest, CoercedMaxLba(*d));
    }
    if (!like) return nullptr;
    for (auto& pd : a.physDisks) {
        // A spare qualifies from the global pool or from the volume's own pool. The first one that
        // fits, in physDisks order, is taken.
        if (pd.state != disk_state::kHotSpare || (pd.hotSparePool != kGlobalPool && pd.hotSparePool != v.hotSparePool))
            continue;
        const Device* d = FindDevice(a, pd.handle);
        if (d && d->protocol == like->protocol && d->medium == like->medium && d->blockSize == like->blockSize &&
            CoercedMaxLba(*d) >= smallest)
            return &pd;
    }
    return nullptr;
}

// The lost drive leaves the configuration (and goes back to the host); the
// spare takes its place in the member list and is rebuilt.
void TakeOverLostMembers(Adapter& a, Volume& v) {
    // Only active, mirrored volumes can rebuild onto a spare.
    if (!IsActive(v) || !IsMirrored(v.type)) return;
    for (auto& m : v.members) {
        // The state is derived again for each member, because a failed volume has lost data that
        // no spare can rebuild.
        if (!Lost(a, m) || DerivedState(a, v) == volume_state::kFailed) continue;
        PhysDisk* spare = SpareFor(a, v);
        // SpareFor does not depend on which member was lost, so a miss here would repeat for every
        // later member.
        if (!spare) return;
        // The lost number is kept before the member slot is overwritten with the spare's number.
        // It is needed to find and erase the old disk.
        uint8_t lostNumber = m.physDiskNumber;
        LogEvent(a, EventLocale::HotSpare, EventCode::HotSpareTookOver, {v.handle, spare->number, spare->handle, lostNumber, 0, 0});
        // Clearing the pool and leaving the hot-spare state stops SpareFor from offering this disk
        // again.
        spare->hotSparePool = 0;
        spare->statusFlags |= disk_flag::kOutOfSync;
        SetDiskState(a, *spare, v.handle, disk_state::kRebuilding, offline_reason::kNone);
        m.physDiskNumber = spare->number;
        LogEvent(a, EventLocale::PhysDisk, EventCode::DiskAddedToVolume, {v.handle, spare->number, spare->handle, 0, 0, 0});
        auto gone = std::find_if(a.physDisks.begin(), a.physDisks.end(), [&](const PhysDisk& p) { return p.number == lostNumber; });
        if (gone != a.physDisks.end()) {
            LogEvent(a, EventLocale::PhysDisk, EventCode::DiskRemovedFromVolume, {v.handle, gone->number, gone->handle, 0, 0, 0});
            a.physDisks.erase(gone);
        }
    }
}

// Applies what each kind completes. For rebuild or resync, members in the rebuilding state become
// optimal and lose their out-of-sync flag.
void FinishOperation(Adapter& a, Volume& v) {
    switch (v.operation.kind) {
    case kBackgroundInit:
        v.statusFlags |= volume_flag::kInitComplete;
        v.statusFlags &= ~volume_flag::kNotConsistent;
        break;
    case kRebuild:
    case kResync:
        for (const auto& m : v.members) {
            PhysDisk* pd = FindPhysDiskByNumber(a, m.physDiskNumber);
            if (!pd || pd->state != disk_state::kRebuilding) continue;
            pd->statusFlags &= ~disk_flag::kOutOfSync;
            SetDiskState(a, *pd, v.handle, disk_state::kOptimal, offline_reason::kNone);
        }
        break;
    case kConsistencyCheck:
        v.statusFlags &= ~volume_flag::kNotConsistent;
        break;
    default:
        break;
    }
    // EndOperation must run before MembersChanged. Otherwise DerivedState would still see
    // kBackgroundInit and report Initializing instead of Optimal.
    EndOperation(a, v, EventCode::OperationFinished);
    MembersChanged(a, v);
}

}  // namespace

bool IsMirrored(uint8_t type) { return type == 1 || type == 2 || type == 5; }

bool IsActive(const Volume& v) { return !v.foreign && !(v.statusFlags & volume_flag::kInactive); }

uint64_t VolumeBlocks(const Volume& v) { return v.maxLba + 1; }

Volume* VolumeOfDisk(Adapter& a, uint8_t number) {
    for (auto& v : a.volumes)
        for (const auto& m : v.members)
            if (m.physDiskNumber == number) return &v;
    return nullptr;
}

// Shares the mutable search; the volume it finds is returned as const.
const Volume* VolumeOfDisk(const Adapter& a, uint8_t number) { return VolumeOfDisk(const_cast<Adapter&>(a), number); }

// Scans numbers 0 to 0xFE, so 0xFF never names a free disk.
uint8_t FreePhysDiskNumber(const Adapter& a) {
    for (unsigned n = 0; n < 0xFF; ++n)
        if (!FindPhysDiskByNumber(a, static_cast<uint8_t>(n))) return static_cast<uint8_t>(n);
    return 0xFF;
}

// Counts members of non-foreign volumes only.
size_t ConfiguredDisks(const Adapter& a) {
    size_t n = 0;
    for (const auto& v : a.volumes)
        if (!v.foreign) n += v.members.size();
    return n;
}

size_t HotSpares(const Adapter& a) {
    return static_cast<size_t>(std::count_if(a.physDisks.begin(), a.physDisks.end(),
                                             [](const PhysDisk& pd) { return pd.state == disk_state::kHotSpare; }));
}

size_t ActiveVolumes(const Adapter& a) {
    return static_cast<size_t>(std::count_if(a.volumes.begin(), a.volumes.end(), [](const Volume& v) { return !v.foreign; }));
}

// For a three-member RAID1E with member 1 offline, the pairs are (0,1), (1,2) and (2,0). No pair
// has both sides bad, so the result is Degraded. With members 0 and 1 offline, pair (0,1) is lost
// and the result is Failed. Passing `losing` gives a what-if answer without touching any disk.
uint8_t DerivedState(const Adapter& a, const Volume& v, int losing) {
    std::vector<bool> good(v.members.size());
    bool allGood = true, anyGood = false;
    for (size_t i = 0; i < v.members.size(); ++i) {
        good[i] = static_cast<int>(i) != losing && Good(MemberState(a, v.members[i]));
        allGood = allGood && good[i];
        anyGood = anyGood || good[i];
    }
    if (allGood) return v.operation.kind == kBackgroundInit ? volume_state::kInitializing : volume_state::kOptimal;
    // A non-mirrored volume fails on any bad member, and a mirrored one fails when no member is
    // good.
    if (!IsMirrored(v.type) || !anyGood) return volume_state::kFailed;
    for (const auto& [p, q] : CopyPairs(a, v))
        if (!good[p] && !good[q]) return volume_state::kFailed;
    return volume_state::kDegraded;
}

uint64_t RemainingBlocks(const Adapter& a, const BackgroundOperation& op) {
    // Progress is computed from time and not stored, and a rate of 0 never advances. With a rate
    // of 1000 and 2500 ms elapsed, the work done is 1000 × 2 plus 1000 × 500 / 1000, which gives
    // 2500 blocks. Multiplying by whole seconds plus the remainder avoids forming rate × elapsed.
    if (op.kind == kNoOperation || op.rate == 0 || a.clockMs <= op.since) return op.remainingBlocks;
    uint64_t elapsed = a.clockMs - op.since;
    uint64_t done = op.rate * (elapsed / 1000) + op.rate * (elapsed % 1000) / 1000;
    return done >= op.remainingBlocks ? 0 : op.remainingBlocks - done;
}

void StartOperation(Adapter& a, Volume& v, OperationKind kind) {
    AnchorClock(a);
    // A running operation is first logged as stopped and its flag cleared, before the new fields
    // overwrite it.
    if (v.operation.kind != kNoOperation) EndOperation(a, v, EventCode::OperationStopped);
    v.operation.kind = kind;
    v.operation.totalBlocks = VolumeBlocks(v);
    v.operation.remainingBlocks = v.operation.totalBlocks;
    // The rate is copied at start, so changing a.operationRate later does not affect an operation
    // already running.
    v.operation.rate = a.operationRate;
    v.operation.since = ReadClock(a);
    v.statusFlags |= FlagOf(kind);
    LogEvent(a, EventLocale::Operation, EventCode::OperationStarted, {v.handle, 0, 0, kind, 0, 0});
}

void StopOperation(Adapter& a, Volume& v) {
    if (v.operation.kind != kNoOperation) EndOperation(a, v, EventCode::OperationStopped);
}

bool AdvanceOperations(Adapter& a) {
    ReadClock(a);
    bool changed = false;
    for (auto& v : a.volumes) {
        const BackgroundOperation& op = v.operation;
        // Operations with rate 0 never finish here.
        if (op.kind == kNoOperation || op.rate == 0 || RemainingBlocks(a, op) != 0) continue;
        // FinishOperation can start a rebuild on this same volume through MembersChanged. The loop
        // does not look at the volume again during this pass.
        FinishOperation(a, v);
        changed = true;
    }
    return changed;
}

void MembersChanged(Adapter& a, Volume& v) {
    // The takeover runs first, so the rebuilding check below already sees a spare that was just
    // put in the rebuilding state.
    TakeOverLostMembers(a, v);
    bool rebuilding = std::any_of(v.members.begin(), v.members.end(),
                                  [&](const VolumeMember& m) { return MemberState(a, m) == disk_state::kRebuilding; });
    uint8_t state = DerivedState(a, v);
    if (state == volume_state::kFailed) {
        StopOperation(a, v);  // nothing left to run on
    } else if (rebuilding && v.operation.kind != kRebuild && v.operation.kind != kResync) {
        StartOperation(a, v, kRebuild);
    } else if (!rebuilding && v.operation.kind == kRebuild) {
        StopOperation(a, v);  // the member being rebuilt went away
    }
    // The state is stored last, after the operation was started or stopped, so Initializing versus
    // Optimal matches the current operation.
    UpdateState(a, v);
}

void SetDiskState(Adapter& a, PhysDisk& pd, uint16_t volume, uint8_t state, uint8_t reason) {
    // Setting the same state and reason again logs nothing.
    if (pd.state == state && pd.offlineReason == reason) return;
    LogEvent(a, EventLocale::PhysDisk, EventCode::DiskStateChanged, {volume, pd.number, pd.handle, state, pd.state, reason});
    pd.state = state;
    pd.offlineReason = reason;
}

void OfferHotSpares(Adapter& a) {
    for (auto& v : a.volumes) {
        if (!IsActive(v)) continue;
        // Only volumes with a lost member go through MembersChanged; the others are left as they
        // are.
        if (std::any_of(v.members.begin(), v.members.end(), [&](const VolumeMember& m) { return Lost(a, m); }))
            MembersChanged(a, v);
    }
}

}  // namespace emu::raid
