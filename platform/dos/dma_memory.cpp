// PalDmaAlloc and PalDmaFree of the DOS program. The extender's heap is
// paged: consecutive linear pages need not be consecutive in physical memory,
// so an area is translated and searched for a run the controller can use as
// one block. A larger area on a later try gives more runs to choose from.
#include "platform/dos/dma_memory.h"

#include "platform/dos/machine.h"
#include "platform/pal.h"
#include "transport/direct/platform_ops.h"

namespace dosdma {

namespace {

constexpr uint8_t kDpmi = 0x31;
constexpr uint16_t kGetSegmentBase = 0x0006;
constexpr uint16_t kLockRegion = 0x0600;
constexpr uint16_t kUnlockRegion = 0x0601;
constexpr uint32_t kPageBytes = 4096;
constexpr uint32_t kPageMask = kPageBytes - 1;
constexpr uint32_t kPageTables = 0xFFC00000;
constexpr uint32_t kPagePresent = 0x1;
constexpr uint32_t kPagingOn = 0x80000000;
constexpr uint32_t kAlignment = 16;
constexpr uint32_t kAttempts = 3;

// What PalDmaFree needs to give an area back.
struct Area {
    void* base;
    uint32_t linear;
    uint32_t size;
};

bool DpmiRegion(uint16_t function, uint32_t linear, uint32_t size) {
    MachineRegisters r{};
    r.eax = function;
    r.ebx = linear >> 16;
    r.ecx = linear & 0xFFFF;
    r.esi = size >> 16;
    r.edi = size & 0xFFFF;
    MachineInterrupt(kDpmi, &r);
    return r.carry == 0;
}

bool DataSegmentBase(uint32_t* base) {
    MachineRegisters r{};
    r.eax = kGetSegmentBase;
    r.ebx = MachineDataSelector();
    MachineInterrupt(kDpmi, &r);
    *base = (r.ecx & 0xFFFF) << 16 | (r.edx & 0xFFFF);
    return r.carry == 0;
}

// The physical runs of a locked area, at most capacity of them; false when
// the area cannot be translated (paging off, a page not present).
bool Translate(uint32_t linear, uint32_t size, Run* runs, uint32_t capacity, uint32_t* count) {
    if ((MachineReadCr0() & kPagingOn) == 0) return false;
    *count = 0;
    uint32_t done = 0;
    while (done < size) {
        const uint32_t at = linear + done;
        const uint32_t entry = MachineRead32(kPageTables + (at >> 12) * 4);
        if ((entry & kPagePresent) == 0) return false;
        const uint32_t physical = (entry & ~kPageMask) + (at & kPageMask);
        uint32_t piece = kPageBytes - (at & kPageMask);
        if (piece > size - done) piece = size - done;
        Run* last = *count > 0 ? &runs[*count - 1] : nullptr;
        if (last != nullptr && last->physical + last->length == physical) {
            last->length += piece;
        } else if (*count < capacity) {
            runs[(*count)++] = Run{physical, piece, done};
        }
        done += piece;
    }
    return true;
}

// One try: an area of area bytes holding a buffer of request bytes.
bool TryArea(uint32_t request, uint32_t areaBytes, DmaBuffer* buffer) {
    const uint32_t capacity = (areaBytes + kPageBytes - 1) / kPageBytes + 1;
    auto* runs = static_cast<Run*>(PalMalloc(capacity * sizeof(Run)));
    void* base = PalMalloc(areaBytes);
    auto* area = static_cast<Area*>(PalMalloc(sizeof(Area)));
    bool placed = false;
    uint32_t segmentBase = 0;
    if (runs != nullptr && base != nullptr && area != nullptr && DataSegmentBase(&segmentBase)) {
        const uint32_t linear = MachineLinear(segmentBase, base);
        if (DpmiRegion(kLockRegion, linear, areaBytes)) {
            uint32_t count = 0;
            uint32_t physical = 0;
            uint32_t offset = 0;
            placed = Translate(linear, areaBytes, runs, capacity, &count) &&
                     FindRun(runs, count, request, &physical, &offset);
            if (placed) {
                *area = Area{base, linear, areaBytes};
                buffer->host = static_cast<uint8_t*>(base) + offset;
                buffer->device = physical;
                buffer->mappingToken = area;
                buffer->size = request;
            } else {
                DpmiRegion(kUnlockRegion, linear, areaBytes);
            }
        }
    }
    PalFree(runs);
    if (!placed) {
        PalFree(base);
        PalFree(area);
    }
    return placed;
}

}  // namespace

uint32_t AreaBytes(uint32_t request, uint32_t attempt) {
    const uint32_t bytes = attempt * request;
    return bytes < kAlignment ? bytes + kAlignment : bytes;
}

bool FindRun(const Run* runs, uint32_t count, uint32_t request, uint32_t* physical, uint32_t* areaOffset) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t skip = (kAlignment - (runs[i].physical & (kAlignment - 1))) & (kAlignment - 1);
        if (skip > runs[i].length || runs[i].length - skip < request) continue;
        *physical = runs[i].physical + skip;
        *areaOffset = runs[i].areaOffset + skip;
        return true;
    }
    return false;
}

}  // namespace dosdma

bool PalDmaAlloc(PalAdapter*, uint32_t size, DmaBuffer* buffer) {
    for (uint32_t attempt = 1; attempt <= dosdma::kAttempts; ++attempt) {
        if (dosdma::TryArea(size, dosdma::AreaBytes(size, attempt), buffer)) return true;
    }
    buffer->host = nullptr;
    return false;
}

void PalDmaFree(PalAdapter*, DmaBuffer* buffer) {
    if (buffer->host == nullptr) return;
    auto* area = static_cast<dosdma::Area*>(buffer->mappingToken);
    dosdma::DpmiRegion(dosdma::kUnlockRegion, area->linear, area->size);
    PalFree(area->base);
    PalFree(area);
    buffer->host = nullptr;
    buffer->mappingToken = nullptr;
}
