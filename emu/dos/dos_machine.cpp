// The stand-in DOS machine: memory, page tables, DPMI host and DOS clock.
// The BIOS area and the PCI BIOS are in pci_bios_rom.cpp.
#include "emu/dos/dos_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "emu/dos/dos_machine_parts.h"
#include "emu/model/topology_values.h"

static_assert(sizeof(void*) == 4, "the stand-in DOS machine runs 32-bit programs: a pointer is a linear offset");

namespace emu {

namespace {

// The most recently constructed machine; a destructor clears it only if it still points at that
// machine, so an older machine's destruction leaves a newer one current.
DosMachine* g_current = nullptr;

// Reads at or above this linear address return page-table entries, one dword per linear page, so
// linear page N's entry sits at kPageTables + 4 * N.
constexpr uint32_t kPageTables = 0xFFC00000;
constexpr uint32_t kPageBytes = 4096;
constexpr uint32_t kPresentWritableUser = 0x7;
// Heap pages come in physically contiguous chunks, each placed below the one
// before it, so an area that crosses a chunk boundary is split into runs.
constexpr uint32_t kChunkShift = 4;
// By default a linear page's chunk c (page >> 4) lands in physical chunk 0xFFFF - c with the low
// four page bits kept, so every 16 pages are contiguous and successive chunks descend.
constexpr uint32_t kLastChunk = 0xFFFF;
// The n-th DPMI 0x0800 mapping gets linear kMapBase + n * kMapStride, whatever size was asked;
// windows are never freed or reused.
constexpr uint32_t kMapBase = 0xE0000000;
constexpr uint32_t kMapStride = 0x00400000;

// Each reading of the DOS clock costs the program this long; the clock
// shows the time of the last timer tick.
constexpr uint64_t kTimeReadingUs = 1000;
// The shown time is rounded down to a multiple of this, so readings within one tick return the
// same time.
constexpr uint64_t kTickUs = 54925;
constexpr uint64_t kDayUs = 24ull * 3600 * 1000000;

// The two values differ only in bit 31, the paging bit of CR0.
constexpr uint32_t kCr0PagingOn = 0x80000011;
constexpr uint32_t kCr0PagingOff = 0x00000011;

// On failure only AX is replaced with the code and the upper half of EAX is kept; on success EAX
// is untouched.
void SetCarry(MachineRegisters& r, bool failed, uint16_t errorCode) {
    r.carry = failed ? 1 : 0;
    if (failed) r.eax = (r.eax & 0xFFFF0000) | errorCode;
}

// Joins the 16-bit halves DPMI passes in register pairs, e.g. Pair(0x0012, 0x3456) = 0x00123456;
// upper halves of both inputs are ignored.
uint32_t Pair(uint32_t high, uint32_t low) { return (high & 0xFFFF) << 16 | (low & 0xFFFF); }

}  // namespace

// Null text gives no settings and empty items are skipped, so a trailing comma is accepted;
// map-failure needs 1 to 3 digits (total length 13 to 15), so stoul cannot overflow, and repeated
// indexes collapse in the set.
DosFaults DosFaultSetting(const char* text) {
    DosFaults faults;
    if (text == nullptr) return faults;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        if (item.empty()) continue;
        if (item == "no-directory") faults.noDirectory = true;
        else if (item == "bad-checksum") faults.badChecksum = true;
        else if (item == "paging-off") faults.pagingOff = true;
        else if (item == "page-not-present") faults.pageNotPresent = true;
        else if (item.rfind("map-failure:", 0) == 0 && item.size() > 12 &&
                 item.find_first_not_of("0123456789", 12) == std::string::npos && item.size() < 16)
            faults.mapFailures.insert(std::stoul(item.substr(12)));
        else
            throw TopologyError("QUILLARC_EMU_DOS_FAULTS: \"" + item +
                                "\" is none of no-directory, bad-checksum, paging-off, page-not-present, map-failure:N");
    }
    return faults;
}

// Units are made before BuildFunctions, and RegisterBase only works once functions_ is filled; a
// second machine replaces the current one.
DosMachine::DosMachine(Emulator& emulator, DosFaults faults) : emulator_(emulator), faults_(faults) {
    for (size_t i = 0; i < emulator.model().adapters.size(); ++i)
        units_.push_back(std::make_unique<MessageUnit>(emulator, i, *this));
    BuildBiosArea();
    BuildFunctions();
    const time_t now = time(nullptr);
    struct tm local {};
    // If local time is unavailable the clock stays at midnight, since dayStartUs_ remains 0.
    if (localtime_r(&now, &local) != nullptr)
        SetTimeOfDay(static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000));
    g_current = this;
}

DosMachine::~DosMachine() {
    if (g_current == this) g_current = nullptr;
}

DosMachine* DosMachine::Current() { return g_current; }

// nowUs_ is 0 during construction, so there this is ms * 1000; later it is an offset chosen so
// dayStartUs_ + nowUs_ equals the given time at this moment.
void DosMachine::SetTimeOfDay(uint32_t msSinceMidnight) { dayStartUs_ = uint64_t{msSinceMidnight} * 1000 - nowUs_; }

uint32_t DosMachine::Cr0() const { return faults_.pagingOff ? kCr0PagingOff : kCr0PagingOn; }

// Overrides accumulate: PageEntry keeps the last match for a linear page, while LinearPageOf
// returns the first match for a physical page.
void DosMachine::MapPage(uint32_t linearPage, uint32_t physicalPage) {
    pageOverrides_.emplace_back(linearPage, physicalPage);
}

uint32_t DosMachine::PageEntry(uint32_t linearPage) const {
    // Example: linear page 0x00400 is chunk 0x40, physical chunk 0xFFBF, frame 0xFFBF0.
    uint32_t frame = ((kLastChunk - (linearPage >> kChunkShift)) << kChunkShift) | (linearPage & 0xF);
    for (const auto& [linear, physical] : pageOverrides_)
        if (linear == linearPage) frame = physical;
    // With pageNotPresent set, every entry loses bit 0, including overridden ones.
    const uint32_t flags = faults_.pageNotPresent ? kPresentWritableUser & ~1u : kPresentWritableUser;
    return frame << 12 | flags;
}

// Overrides are checked before the default formula, which maps a page back to where it came from
// when applied twice.
uint32_t DosMachine::LinearPageOf(uint32_t physicalPage) const {
    for (const auto& [linear, physical] : pageOverrides_)
        if (physical == physicalPage) return linear;
    // The default layout is its own inverse.
    return ((kLastChunk - (physicalPage >> kChunkShift)) << kChunkShift) | (physicalPage & 0xF);
}

// Only the 1 MB BIOS area is byte-readable; anything above reads 0xFF.
uint8_t DosMachine::Read8(uint32_t linear) { return linear < low_.size() ? low_[linear] : 0xFF; }

// Lookup order is page tables, then mapped windows in creation order, then low memory; everything
// else reads all ones.
uint32_t DosMachine::Read32(uint32_t linear) {
    if (linear >= kPageTables) return PageEntry((linear - kPageTables) / 4);
    for (const MappedWindow& w : windows_) {
        // The unsigned difference wraps for addresses below the window, so one compare rejects
        // both sides.
        if (linear - w.linear >= w.size) continue;
        const uint32_t physical = w.physical + (linear - w.linear);
        for (size_t i = 0; i < units_.size(); ++i) {
            if (physical - RegisterBase(i) < kRegisterWindowBytes) return units_[i]->Read(physical - RegisterBase(i));
        }
        // Inside a window but outside every unit's register range reads all ones; the first
        // matching window decides.
        return 0xFFFFFFFF;
    }
    // Subtracting 3 keeps all four bytes within low_.
    if (linear < low_.size() - 3) {
        uint32_t value = 0;
        std::memcpy(&value, &low_[linear], 4);
        return value;
    }
    return 0xFFFFFFFF;
}

// Only mapped windows accept writes; low memory and page-table addresses silently drop them, and
// every unit whose range contains the address receives the write.
void DosMachine::Write32(uint32_t linear, uint32_t value) {
    for (const MappedWindow& w : windows_) {
        if (linear - w.linear >= w.size) continue;
        const uint32_t physical = w.physical + (linear - w.linear);
        for (size_t i = 0; i < units_.size(); ++i) {
            if (physical - RegisterBase(i) < kRegisterWindowBytes) units_[i]->Write(physical - RegisterBase(i), value);
        }
        return;
    }
}

void DosMachine::Interrupt(uint8_t vector, MachineRegisters& r) {
    if (vector == 0x21) return Dos(r);
    if (vector == 0x31) return Dpmi(r);
    SetCarry(r, true, 0x8001);
}

// Each DOS time reading moves the machine clock and every message unit on by 1 ms, so units
// progress only as the program polls the clock.
void DosMachine::Tick() {
    ++timeReadings_;
    nowUs_ += kTimeReadingUs;
    for (auto& unit : units_) unit->Advance(kTimeReadingUs);
}

void DosMachine::Dos(MachineRegisters& r) {
    const uint32_t function = (r.eax >> 8) & 0xFF;
    if (function == 0x2C) {
        Tick();
        // Example: a sum of 1,000,000 us floors to 18 ticks = 988,650 us, giving 98 hundredths, so
        // CH=0, CL=0, DH=0, DL=98.
        const uint64_t shown = ((dayStartUs_ + nowUs_) / kTickUs * kTickUs) % kDayUs;
        const uint64_t hundredths = shown / 10000;
        const uint64_t seconds = hundredths / 100;
        // CH hours, CL minutes, DH seconds, DL hundredths.
        r.ecx = static_cast<uint32_t>((seconds / 3600) << 8 | (seconds / 60 % 60));
        r.edx = static_cast<uint32_t>((seconds % 60) << 8 | (hundredths % 100));
        r.eax &= 0xFFFFFF00;
        r.carry = 0;
        return;
    }
    if (function == 0x08) {
        const int c = std::getchar();
        // End of input returns 0x1A in AL.
        r.eax = (r.eax & 0xFFFFFF00) | static_cast<uint8_t>(c == EOF ? 0x1A : c);
        r.carry = 0;
        return;
    }
    SetCarry(r, true, 0x0001);
}

void DosMachine::Dpmi(MachineRegisters& r) {
    const uint32_t function = r.eax & 0xFFFF;
    switch (function) {
        case 0x0006:
            // Only the data selector has a known base, returned in CX:DX.
            if ((r.ebx & 0xFFFF) != kDataSelector) return SetCarry(r, true, 0x8022);
            r.ecx = kSegmentBase >> 16;
            r.edx = kSegmentBase & 0xFFFF;
            return SetCarry(r, false, 0);
        case 0x0600:
            // lockedSizes keeps every requested size even after unlock, while locks_ holds only
            // live locks.
            locks_.push_back(Region{Pair(r.ebx, r.ecx), Pair(r.esi, r.edi)});
            lockedSizes.push_back(Pair(r.esi, r.edi));
            return SetCarry(r, false, 0);
        case 0x0601: {
            const Region region{Pair(r.ebx, r.ecx), Pair(r.esi, r.edi)};
            auto it = std::find_if(locks_.begin(), locks_.end(), [&](const Region& l) {
                return l.linear == region.linear && l.size == region.size;
            });
            // Unlock needs an exact address and size match; of duplicate locks only the first is
            // removed.
            if (it == locks_.end()) return SetCarry(r, true, 0x8025);
            locks_.erase(it);
            return SetCarry(r, false, 0);
        }
        case 0x0800: {
            const uint32_t physical = Pair(r.ebx, r.ecx);
            const uint32_t size = Pair(r.esi, r.edi);
            for (const size_t refused : faults_.mapFailures)
                if (refused < units_.size() && RegisterBase(refused) - physical < size) return SetCarry(r, true, 0x8021);
            const uint32_t linear = kMapBase + static_cast<uint32_t>(windows_.size()) * kMapStride;
            windows_.push_back(MappedWindow{linear, physical, size});
            // The linear address is returned in BX:CX.
            r.ebx = linear >> 16;
            r.ecx = linear & 0xFFFF;
            return SetCarry(r, false, 0);
        }
        default: return SetCarry(r, true, 0x8001);
    }
}

// Translates only the first page of the range, so callers must keep length within one page; the
// whole range must lie inside a single locked region.
uint8_t* DosMachine::Reach(uint64_t physical, size_t length) {
    if (length == 0 || physical > 0xFFFFFFFFull) return nullptr;
    const uint32_t linear = LinearPageOf(static_cast<uint32_t>(physical >> 12)) << 12 | (physical & (kPageBytes - 1));
    // The controller may only touch memory the program locked for it.
    for (const Region& l : locks_) {
        // Both tests use differences, so neither can overflow near the top of the address space.
        if (linear - l.linear < l.size && length <= l.size - (linear - l.linear))
            return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(linear - kSegmentBase));
    }
    return nullptr;
}

// A bus access is split at page boundaries: the pages behind one physical
// range need not be neighbours in the program's memory.
bool DosMachine::Read(uint64_t physical, void* to, size_t length) {
    auto* out = static_cast<uint8_t*>(to);
    while (length > 0) {
        // Example: physical 0x1FF0 with length 0x30 copies 0x10 bytes, then 0x20 from the next
        // page.
        const size_t piece = std::min<size_t>(length, kPageBytes - (physical & (kPageBytes - 1)));
        const uint8_t* from = Reach(physical, piece);
        // Pieces already copied stay copied when a later one fails.
        if (from == nullptr) return false;
        std::memcpy(out, from, piece);
        out += piece;
        physical += piece;
        length -= piece;
    }
    return true;
}

bool DosMachine::Write(uint64_t physical, const void* from, size_t length) {
    const auto* in = static_cast<const uint8_t*>(from);
    while (length > 0) {
        const size_t piece = std::min<size_t>(length, kPageBytes - (physical & (kPageBytes - 1)));
        uint8_t* to = Reach(physical, piece);
        // Like Read, earlier pieces remain written when a later page is not reachable.
        if (to == nullptr) return false;
        std::memcpy(to, in, piece);
        in += piece;
        physical += piece;
        length -= piece;
    }
    return true;
}

}  // namespace emu
