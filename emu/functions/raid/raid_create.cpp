// RAID action 0x02: create a volume. The creation structure is checked in
// full before anything changes, so a refused creation leaves no trace.
#include <algorithm>
#include <initializer_list>
#include <set>

#include "emu/engine/clock.h"
#include "emu/engine/raid_engine.h"
#include "emu/engine/settings.h"
#include "emu/functions/raid/raid_actions.h"
#include "emu/functions/raid/raid_refusal.h"

namespace emu {

namespace {

// Creation structure (data out): 44 bytes and 4 per member.
namespace creation {
// The fixed part is 44 bytes, and each member adds 4, so a request naming 3 drives must carry at
// least 44 + 3 * 4 = 56 bytes.
constexpr size_t kFixed = 44, kMemberSize = 4;
// Byte offsets within the creation structure.
constexpr size_t kMemberCount = 0, kType = 1, kFlags = 4, kSettings = 8, kResyncRate = 13, kScrub = 14;
constexpr size_t kMaxLba = 16, kStripe = 24, kName = 28, kNameSize = 16, kMembers = 44;
// With kDefaults set, Create ignores the settings, resync rate and scrub words and uses the global
// hot spare pool.
constexpr uint32_t kMigrate = 0x01, kLowLevelInit = 0x02, kBackgroundInit = 0x04, kDefaults = 0x80000000;
// Any flag bit outside this set makes CheckShape refuse the request as Malformed.
constexpr uint32_t kKnownFlags = kMigrate | kLowLevelInit | kBackgroundInit | kDefaults;
// Read from the request frame's action data word, not from the creation structure.
constexpr uint32_t kPiVolume = 0x80000000;  // action data word
}  // namespace creation

// FreeVolumeHandle searches upward from this handle.
constexpr uint16_t kFirstVolumeHandle = 0x011D;
// Converted to blocks when no stripe is given: 65536 / 512 = 128 blocks, or 65536 / 4096 = 16
// blocks.
constexpr uint32_t kDefaultStripeBytes = 64 * 1024;
// A stripe the host gives must fall within these bounds once converted to bytes.
constexpr uint32_t kMinStripeBytes = 8 * 1024, kMaxStripeBytes = 1024 * 1024;

// Index into IOC page 6's per-type limits, and the capability bit.
struct TypeRule {
    // The volume type code as it appears in the creation structure.
    uint8_t type;
    // Index into RaidLimits::minDrives and maxDrives.
    int limits;
    // Bit that must be set in RaidLimits::capabilities for the type to be offered.
    uint32_t capability;
};
// Types absent from this table are refused as TypeUnsupported before any limit is read.
constexpr TypeRule kTypes[] = {{0, 0, 0x02}, {2, 1, 0x08}, {1, 2, 0x04}, {5, 3, 0x10}};

// Collects what the three checks learn, so that Create acts only after every check has passed;
// drives points at the adapter's devices found by CheckDrives.
struct Plan {
    uint8_t type = 0;
    uint32_t flags = 0;
    bool pi = false;
    std::vector<const Device*> drives;
    uint64_t maxLba = 0;
    uint32_t stripe = 0;
};

// Linear search; nullptr means the type is not in kTypes.
const TypeRule* RuleOf(uint8_t type) {
    for (const auto& t : kTypes)
        if (t.type == type) return &t;
    return nullptr;
}

// True when the handle already belongs to a physical disk, whether a member or a hot spare.
bool InUse(const Adapter& a, uint16_t handle) { return FindPhysDiskByHandle(a, handle) != nullptr; }

Refusal CheckShape(const Adapter& a, const Request& req, Plan& p) {
    const Bytes& s = req.dataOut;
    size_t n = Get8(s, creation::kMemberCount);
    // The member count must be nonzero and the data must hold the fixed part plus every member
    // entry.
    if (s.size() < creation::kFixed || n == 0 || s.size() < creation::kFixed + n * creation::kMemberSize)
        return Refusal::Malformed;
    p.type = Get8(s, creation::kType);
    p.flags = Get32(s, creation::kFlags);
    p.pi = Get32(req.frame, layout::raid_action::kActionData) & creation::kPiVolume;
    if (p.flags & ~creation::kKnownFlags) return Refusal::Malformed;
    const TypeRule* rule = RuleOf(p.type);
    RaidLimits limits = LimitsOf(a);
    // The type must be listed in kTypes and its capability bit must be set in the limits.
    if (!rule || !(limits.capabilities & rule->capability)) return Refusal::TypeUnsupported;
    if (p.type == 5 && !Raid10Supported(a)) return Refusal::TypeUnsupported;
    // Migration is accepted only for type 2, which MapOf treats as a primary and secondary pair.
    if ((p.flags & creation::kMigrate) && p.type != 2) return Refusal::MigrationNeedsRaid1;
    // For example, a type whose limits allow 2 to 8 drives refuses a request for 1 or for 9.
    if (n < limits.minDrives[rule->limits] || n > limits.maxDrives[rule->limits]) return Refusal::MemberCount;
    // Type 5 always needs an even member count; type 1 needs one only when the manufacturing page
    // 10 flag is set. For example, 3 drives are refused in both cases.
    bool evenOnly = p.type == 5 || (p.type == 1 && (Manufacturing10Flags(a) & mfg10::kRaid1EEvenOnly));
    if (evenOnly && n % 2) return Refusal::MemberCount;
    // Only active volumes count against the limit.
    if (raid::ActiveVolumes(a) >= limits.maxVolumes) return Refusal::VolumeLimit;
    // Existing members, hot spares and the new drives together must fit; for example, 10 + 2 + 4 =
    // 16 is refused when the limit is 15.
    if (raid::ConfiguredDisks(a) + raid::HotSpares(a) + n > limits.maxPhysDisks) return Refusal::PhysDiskLimit;
    size_t freeNumbers = 0;
    // Counts unused disk numbers 0 through 0xFE, because each new member takes its own number in
    // Create.
    for (unsigned k = 0; k < 0xFF; ++k) freeNumbers += FindPhysDiskByNumber(a, static_cast<uint8_t>(k)) == nullptr;
    if (freeNumbers < n) return Refusal::PhysDiskLimit;
    return Refusal::None;
}

// Reads each member's drive handle at byte 2 of its entry; the other bytes of the entry are not
// read here.
Refusal CheckDrives(const Adapter& a, const Request& req, Plan& p) {
    const Bytes& s = req.dataOut;
    size_t n = Get8(s, creation::kMemberCount);
    std::set<uint16_t> seen;
    for (size_t i = 0; i < n; ++i) {
        size_t at = creation::kMembers + i * creation::kMemberSize;
        uint16_t handle = Get16(s, at + 2);
        const Device* d = FindDevice(a, handle);
        // The order of checks decides the refusal: a handle that is both unknown and repeated is
        // reported as NoSuchDrive.
        if (!d || d->enclosureProcessor) return Refusal::NoSuchDrive;
        // The set catches the same drive named twice in one request.
        if (!seen.insert(handle).second) return Refusal::DuplicateDrive;
        if (InUse(a, handle)) return Refusal::DriveInUse;
        if (d->zoned || d->removable || d->lun != 0 || d->accessStatus != 0) return Refusal::NotUsable;
        p.drives.push_back(d);
    }
    // The first drive sets the reference block size; it must be 512, or 4096 when FourKMode allows
    // it, and every other drive must match it exactly.
    const Device& first = *p.drives[0];
    bool blockOk = first.blockSize == 512 || (first.blockSize == 4096 && FourKMode(a));
    bool allSsd = true, anySas = false, anySata = false, anyHdd = false, anySsd = false, anyPi = false, anyPlain = false;
    for (const Device* d : p.drives) {
        blockOk = blockOk && d->blockSize == first.blockSize;
        (d->protocol == Protocol::Sas ? anySas : anySata) = true;
        (d->medium == Medium::Ssd ? anySsd : anyHdd) = true;
        allSsd = allSsd && d->medium == Medium::Ssd;
        (d->piCapable ? anyPi : anyPlain) = true;
    }
    if (!blockOk) return Refusal::BlockSize;
    // Mixing SAS and SATA drives is allowed only when every drive is an SSD and the manufacturing
    // page 4 flag permits it.
    if (anySas && anySata && !(allSsd && (Manufacturing4Flags(a) & mfg4::kSsdProtocolMixing))) return Refusal::ProtocolMix;
    // Hard disks and SSDs are never mixed in one volume.
    if (anyHdd && anySsd) return Refusal::MediumMix;
    uint32_t m10 = Manufacturing10Flags(a);
    // A PI volume needs PI support in the firmware and a PI-capable drive in every member slot.
    if (p.pi && (!(m10 & mfg10::kPiSupported) || anyPlain)) return Refusal::PiUnsupported;
    // Even without PI, mixing capable and incapable drives is refused when PI is supported but
    // mixing is not.
    if ((m10 & mfg10::kPiSupported) && !(m10 & mfg10::kPiMixing) && anyPi && anyPlain) return Refusal::PiMix;
    return Refusal::None;
}

// The stripe is given in blocks; a mirror has none.
Refusal CheckGeometry(const Adapter& a, const Request& req, Plan& p) {
    const Bytes& s = req.dataOut;
    uint32_t blockSize = p.drives[0]->blockSize;
    uint32_t stripe = Get32(s, creation::kStripe);
    // A mirror's stripe is stored as 0, whatever the request says.
    if (p.type == 2) {
        p.stripe = 0;
    } else if (stripe == 0) {
        p.stripe = kDefaultStripeBytes / blockSize;
    } else {
        // The 64-bit product keeps a large block count from overflowing before the range check.
        uint64_t bytes = uint64_t{stripe} * blockSize;
        // For example, with 512-byte blocks, 128 blocks (64 KiB) passes, 8 blocks (4 KiB) is too
        // small, and 96 is refused because it is not a power of two.
        if ((stripe & (stripe - 1)) || bytes < kMinStripeBytes || bytes > kMaxStripeBytes) return Refusal::StripeSize;
        p.stripe = stripe;
    }
    uint64_t capacity = VolumeCapacity(a, p.type, p.drives);
    // Migration keeps the primary's data: the volume is one drive large.
    if (p.type == 2 && (p.flags & creation::kMigrate)) capacity = capacity * 2 / p.drives.size();
    uint64_t wanted = Get64(s, creation::kMaxLba);
    // The value asked for is the highest LBA, so it must be below the capacity; 0 takes
    // everything. For example, with a capacity of 1000 blocks, 999 passes, 1000 is refused, and 0
    // becomes 999.
    if (capacity == 0 || (wanted != 0 && wanted >= capacity)) return Refusal::TooSmall;
    p.maxLba = wanted ? wanted : capacity - 1;
    return Refusal::None;
}

// Returns the first handle from 0x011D up to 0xFFFE that no volume, device or expander uses, or 0
// when none is free.
uint16_t FreeVolumeHandle(const Adapter& a) {
    for (uint32_t h = kFirstVolumeHandle; h < 0xFFFF; ++h) {
        auto handle = static_cast<uint16_t>(h);
        if (!FindVolume(a, handle) && !FindDevice(a, handle) && !FindExpander(a, handle)) return handle;
    }
    return 0;
}

// The firmware places the members itself (the host's map and set bytes are
// not trusted): RAID1 members are primary (1) and secondary (2), RAID10
// pairs are 1 and 2 within each set, other types take their position.
uint8_t MapOf(const Plan& p, size_t i) {
    // Position 0 becomes the primary (1) and position 1 the secondary (2).
    if (p.type == 2) return static_cast<uint8_t>(i + 1);
    // Positions 0, 1, 2, 3 map to 1, 2, 1, 2; Create gives them sets i / 2, which is 0, 0, 1, 1.
    if (p.type == 5) return static_cast<uint8_t>(i % 2 + 1);
    return static_cast<uint8_t>(i);
}

// How the new volume's data becomes consistent: a migrated mirror copies
// its primary onto the secondary; a background init runs on the clock; a
// low-level init alone is done before the firmware answers.
void BringUp(Adapter& a, Volume& v, const Plan& p) {
    // A volume without mirroring is marked initialized at once.
    if (!raid::IsMirrored(p.type)) {
        v.statusFlags |= raid::volume_flag::kInitComplete;
    } else if (p.flags & creation::kMigrate) {
        PhysDisk* secondary = FindPhysDiskByNumber(a, v.members[1].physDiskNumber);
        // The secondary becomes out of sync and rebuilding, so the resync copies onto it.
        secondary->statusFlags |= raid::disk_flag::kOutOfSync;
        secondary->state = raid::disk_state::kRebuilding;
        raid::StartOperation(a, v, raid::kResync);
    } else if (p.flags & creation::kBackgroundInit) {
        raid::StartOperation(a, v, raid::kBackgroundInit);
    } else if (p.flags & creation::kLowLevelInit) {
        v.statusFlags |= raid::volume_flag::kInitComplete;
    } else {
        // With no init flag, the volume is marked as not consistent.
        v.statusFlags |= raid::volume_flag::kNotConsistent;
    }
    // The state is derived last, so it reflects the flags set above.
    v.state = raid::DerivedState(a, v);
}

void Create(Adapter& a, const Request& req, const Plan& p, Reply& r) {
    const Bytes& s = req.dataOut;
    AnchorClock(a);
    Volume v;
    v.handle = FreeVolumeHandle(a);
    v.type = p.type;
    v.statusFlags = raid::volume_flag::kEnabled;
    // With defaults, settings, resync rate and scrub are all 0 and the pool is the global pool.
    bool defaults = p.flags & creation::kDefaults;
    uint32_t settings = defaults ? 0 : Get32(s, creation::kSettings);
    // The low 16 bits of the settings word are the volume settings; bits 16 to 23 are the hot
    // spare pool.
    v.settings = static_cast<uint16_t>(settings);
    v.hotSparePool = defaults ? raid::kGlobalPool : static_cast<uint8_t>(settings >> 16);
    v.resyncRate = defaults ? 0 : Get8(s, creation::kResyncRate);
    v.scrubDuration = defaults ? 0 : Get16(s, creation::kScrub);
    v.maxLba = p.maxLba;
    v.piEnabled = p.pi;
    v.stripeSize = p.stripe;
    v.supportedPhysDisks = static_cast<uint8_t>(p.drives.size());
    // Copies up to 16 name bytes, stopping at the first zero, so a full 16-byte name needs no
    // terminator.
    for (size_t i = 0; i < creation::kNameSize && s[creation::kName + i]; ++i)
        v.name.push_back(static_cast<char>(s[creation::kName + i]));
    // The count is raised first, so the first volume created uses 1.
    ++a.volumesCreated;
    // ORs the IOC number shifted by 24, the low byte of the count shifted by 16, and the handle
    // into a fixed base. For example, IOC 0, count 1 and handle 0x011D give 0x6A0F0C100001011D.
    v.wwid = 0x6A0F0C1000000000ULL | (uint64_t{a.iocNumber} << 24) | (uint64_t{a.volumesCreated & 0xFF} << 16) | v.handle;
    // 24 bytes: the wwid at 0, a constant at 8, the handle at 12 and the count at 16; the rest
    // stays zero.
    v.guid.assign(24, 0);
    Put64(v.guid, 0, v.wwid);
    Put32(v.guid, 8, 0x51564753);
    Put16(v.guid, 12, v.handle);
    Put32(v.guid, 16, a.volumesCreated);
    for (size_t i = 0; i < p.drives.size(); ++i) {
        PhysDisk pd;
        // Called after the previous member was stored, so each member gets a different number.
        pd.number = raid::FreePhysDiskNumber(a);
        pd.handle = p.drives[i]->handle;
        pd.state = raid::disk_state::kOptimal;
        a.physDisks.push_back(pd);
        // Keeps physDisks ordered by number after each addition.
        std::sort(a.physDisks.begin(), a.physDisks.end(), [](const PhysDisk& x, const PhysDisk& y) { return x.number < y.number; });
        v.members.push_back({pd.number, MapOf(p, i), p.type == 5 ? static_cast<uint8_t>(i / 2) : uint8_t{0}});
        // The drive now holds volume data, so its first block no longer counts as zeroed.
        FindDevice(a, pd.handle)->firstBlockZeroed = false;
    }
    // The first volume with a larger handle marks the insertion point, which keeps volumes ordered
    // by handle.
    auto at = std::upper_bound(a.volumes.begin(), a.volumes.end(), v.handle,
                               [](uint16_t h, const Volume& x) { return h < x.handle; });
    // The reference comes from insert's result, because inserting into the vector can move its
    // elements.
    Volume& created = *a.volumes.insert(at, std::move(v));
    LogEvent(a, EventLocale::Volume, EventCode::VolumeCreated, {created.handle, 0, 0, created.type, 0, 0});
    for (const auto& m : created.members)
        LogEvent(a, EventLocale::PhysDisk, EventCode::DiskAddedToVolume,
                 {created.handle, m.physDiskNumber, FindPhysDiskByNumber(a, m.physDiskNumber)->handle, 0, 0, 0});
    // BringUp works on the stored volume, so its flags and state land in a.volumes.
    BringUp(a, created, p);
    // The reply carries the new volume's handle.
    Put16(r.frame, layout::raid_action::kReplyData, created.handle);
    r.changed = true;
}

}  // namespace

void RaidActionCreateVolume(Adapter& a, const Request& req, Reply& r) {
    Plan p;
    // The checks run in this order, each filling Plan for the next; CheckGeometry reads drives[0],
    // which CheckDrives filled. The first refusal stops the action before anything changes.
    for (auto check : {CheckShape, CheckDrives, CheckGeometry}) {
        Refusal why = check(a, req, p);
        if (why != Refusal::None) {
            Refuse(req, r, why);
            return;
        }
    }
    // Checked here so Create never receives handle 0.
    if (FreeVolumeHandle(a) == 0) {
        Refuse(req, r, Refusal::VolumeLimit);
        return;
    }
    Create(a, req, p, r);
}

}  // namespace emu
