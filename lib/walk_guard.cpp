/*
 * Limits how many objects a walk of devices, enclosures, volumes or physical disks may visit, and
 * rejects an id seen twice. WalkLimit takes the bound from IOC Facts when it states a usable one,
 * or else from the id space. A WalkGuard then holds a bitmap of ids that Take marks one by one.
 */
#include "lib/api/walk_guard.h"

#include "lib/api/ioc_facts.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/ioc_facts.h"
#include "platform/pal.h"

namespace {

constexpr uint32_t kIdSpace = 0x10000;
constexpr uint32_t kWordBits = 32;

struct WalkBound {
    WalkOf kind;
    uint32_t factsOffset;
    uint32_t factsWidth;  // bytes
    uint32_t idSpace;     // distinct objects the numbering can name
};

// Volumes and physical disks have width 0, so IOC Facts is never read for them and their limit is
// always 0xFF.
const WalkBound kBounds[] = {
    {WalkOf::kDevices, facts::kMaxTargets, 2, 0xFFFF},
    {WalkOf::kEnclosures, facts::kMaxEnclosures, 2, 0xFFFF},
    // IOC Facts' volume limit is not the one creation keeps to; IOC page 6
    // states that one, in a byte.
    {WalkOf::kVolumes, 0, 0, 0xFF},
    {WalkOf::kPhysDisks, 0, 0, 0xFF},
};

}  // namespace

uint32_t WalkLimit(const uint8_t* iocFacts, uint32_t factsSize, WalkOf kind) {
    for (const WalkBound& bound : kBounds) {
        if (bound.kind != kind) continue;
        uint32_t stated = 0;
        if (bound.factsWidth != 0 && iocFacts != nullptr && bound.factsOffset + bound.factsWidth <= factsSize) {
            stated = bound.factsWidth == 2 ? wire::Get16(iocFacts, bound.factsOffset)
                                           : wire::Get8(iocFacts, bound.factsOffset);
        }
        // A stated 0, or one not below idSpace, falls back to idSpace; for example, 300 targets
        // gives 300, while 0 gives 0xFFFF.
        return stated != 0 && stated < bound.idSpace ? stated : bound.idSpace;
    }
    return kIdSpace - 1;
}

WalkGuard::WalkGuard(uint32_t limit)
    : seen_(static_cast<uint32_t*>(PalMalloc(kIdSpace / kWordBits * sizeof(uint32_t)))), limit_(limit) {}

WalkGuard::~WalkGuard() { PalFree(seen_); }

QvsLib2Status WalkGuard::Take(uint32_t id) {
    if (seen_ == nullptr) return kQvsNoMemory;
    // Ids are masked to 16 bits, so 0x10005 and 0x5 count as the same object.
    const uint32_t at = id & (kIdSpace - 1);
    const uint32_t bit = 1u << (at % kWordBits);
    // The repeat check comes before the limit check, and a refused id is not marked.
    if (seen_[at / kWordBits] & bit) return kQvsFailed;
    if (taken_ >= limit_) return kQvsFailed;
    seen_[at / kWordBits] |= bit;
    ++taken_;
    return kQvsOk;
}
