// RAID actions that only report: the volume indicator and the drive
// compatibility check.
#include "emu/engine/raid_engine.h"
#include "emu/functions/raid/raid_actions.h"
#include "emu/functions/raid/raid_refusal.h"
#include "emu/layouts/firmware_status.h"
#include "emu/pages/stored_pages.h"

namespace emu {

namespace {

// Generic attribute bits: protocol and medium in the low nibble, 4K sectors at 0x10.
constexpr uint32_t kProtocolSas = 0x1, kProtocolSata = 0x2;
constexpr uint32_t kRotating = 0x4, kSolidState = 0x8;
constexpr uint32_t kSectors4K = 0x10;
// Protection attribute bits.
constexpr uint32_t kPiCapable = 0x1, kPiEnabled = 0x2;
// Request flags: compare nothing and report the source alone, or treat the source handle as a
// volume.
constexpr uint32_t kCheckSourceOnly = 0x1, kSourceIsVolume = 0x2;

// The two words written to the reply.
struct Attributes {
    uint32_t generic = 0;
    uint32_t protection = 0;
};

Attributes OfDrive(const Device& d) {
    Attributes at;
    at.generic = (d.protocol == Protocol::Sas ? kProtocolSas : kProtocolSata) |
                 (d.medium == Medium::Hdd ? kRotating : kSolidState) | (d.blockSize == 4096 ? kSectors4K : 0);
    // The enabled bit is set when the drive's piType is nonzero.
    at.protection = (d.piCapable ? kPiCapable : 0) | (d.piType ? kPiEnabled : 0);
    return at;
}

// Fills out from a drive, or, for a volume, from its first member's drive; false when nothing
// resolves.
bool Resolve(const Adapter& a, uint16_t handle, bool volume, Attributes& out) {
    if (volume) {
        const Volume* v = FindVolume(a, handle);
        if (!v || v->members.empty()) return false;
        const PhysDisk* pd = FindPhysDiskByNumber(a, v->members[0].physDiskNumber);
        const Device* d = pd ? DriveOfDisk(a, *pd) : nullptr;
        if (!d) return false;
        out = OfDrive(*d);
        // A volume protects its data only when it was created to.
        out.protection = (out.protection & kPiCapable) | (v->piEnabled ? kPiEnabled : 0);
        return true;
    }
    const Device* d = FindDevice(a, handle);
    if (!d || d->enclosureProcessor) return false;
    out = OfDrive(*d);
    return true;
}

// Reads the flags word at byte 12 of the stored page; a missing page means no mixing. For example,
// flags 0x100 give false, while 0x300 and 0 give true.
bool PiMixingAllowed(const Adapter& a) {
    auto it = a.pages.find(PageId{0x09, 10, 0});
    if (it == a.pages.end()) return false;
    uint32_t flags = Get32(it->second.current, 12);
    return !(flags & 0x100) || (flags & 0x200);
}

}  // namespace

void RaidActionIndicator(Adapter& a, const Request& req, Reply& r) {
    const Volume* v = FindVolume(a, Get16(req.frame, layout::raid_action::kVolumeHandle));
    if (!v) return Refuse(req, r, Refusal::NoSuchVolume);
    // Total blocks at the reply data and remaining blocks 8 bytes further.
    Put64(r.frame, layout::raid_action::kReplyData, v->operation.totalBlocks);
    Put64(r.frame, layout::raid_action::kReplyData + 8, raid::RemainingBlocks(a, v->operation));
}

// Result in the reply data: state (u8, 1 = not compatible), generic
// attributes (u32 at +4) and protection attributes (u32 at +8) of the
// candidate, or of the source when it is examined alone.
void RaidActionCompatibilityCheck(Adapter& a, const Request& req, Reply& r) {
    namespace C = layout::compatibility_input;
    // Data shorter than the layout is Malformed.
    if (req.dataOut.size() < C::kSize) return Refuse(req, r, Refusal::Malformed);
    uint16_t source = Get16(req.dataOut, C::kSourceHandle);
    uint16_t candidate = Get16(req.dataOut, C::kCandidateHandle);
    uint32_t flags = Get32(req.dataOut, C::kFlags);
    Attributes src, cand;
    // The source is looked up as a volume or a drive according to the flag, and the refusal names
    // the kind it failed to find.
    if (!Resolve(a, source, flags & kSourceIsVolume, src))
        return Refuse(req, r, (flags & kSourceIsVolume) ? Refusal::NoSuchVolume : Refusal::NoSuchDrive);
    uint8_t state = 0;
    Attributes shown = src;
    if (!(flags & kCheckSourceOnly)) {
        // The candidate is always looked up as a drive.
        if (!Resolve(a, candidate, false, cand)) return Refuse(req, r, Refusal::NoSuchDrive);
        // Compares protocol and medium; for example, a SAS SSD (0x9) against a SATA SSD (0xA) is
        // not compatible.
        bool sameKind = (src.generic & 0xF) == (cand.generic & 0xF);
        bool sameSectors = (src.generic & kSectors4K) == (cand.generic & kSectors4K);
        // Only PI capability is compared, and only when mixing is not allowed; the enabled bit
        // never affects the state.
        bool samePi = PiMixingAllowed(a) || (src.protection & kPiCapable) == (cand.protection & kPiCapable);
        state = (sameKind && sameSectors && samePi) ? 0 : 1;
        shown = cand;
    }
    Put8(r.frame, layout::raid_action::kReplyData, state);
    Put32(r.frame, layout::raid_action::kReplyData + 4, shown.generic);
    Put32(r.frame, layout::raid_action::kReplyData + 8, shown.protection);
}

}  // namespace emu
