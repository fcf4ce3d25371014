// The stand-in machine's BIOS area: a BIOS32 service directory (behind a
// stray signature that is not one) and the protected-mode PCI BIOS serving
// the emulated controllers' configuration space.
#include <algorithm>
#include <cstring>

#include "emu/dos/dos_machine.h"
#include "emu/dos/dos_machine_parts.h"

namespace emu {

namespace {

// low_ spans linear 0 up to here, so every BIOS structure below must fit under it.
constexpr uint32_t kBiosAreaEnd = 0x100000;
// One paragraph before the real directory, written with a wrong sum and a bogus entry.
constexpr uint32_t kStraySignatureAt = 0xF00F0;
constexpr uint32_t kDirectoryAt = 0xF0100;
constexpr uint32_t kBios32Entry = 0xF1000;
// BIOS32 hands out base, length and entry offset; FarCall answers only at base + offset.
constexpr uint32_t kPciBiosBase = 0xF2000;
constexpr uint32_t kPciBiosLength = 0x2000;
constexpr uint32_t kPciBiosOffset = 0x0010;
constexpr uint32_t kPciServiceName = 0x49435024;  // "$PCI"
constexpr uint32_t kPciSignature = 0x20494350;    // "PCI "

// Register windows, one per adapter, below 4 GB.
constexpr uint32_t kRegisterBase = 0xD0000000;
// Larger than the 1 MB register window, so adjacent adapters' windows never overlap.
constexpr uint32_t kRegisterStride = 0x00200000;
// An I/O window the program never uses, then the registers' 64-bit memory
// BAR (its upper half in the BAR after it).
constexpr uint32_t kIoBase = 0x0000E000;
constexpr uint32_t kIoStride = 0x100;
constexpr size_t kIoBar = 0;
constexpr size_t kRegisterBar = 1;
constexpr size_t kRegisterBarHigh = 2;

namespace cfg = layout::pci_config;

// Status codes placed in AH by Answer.
constexpr uint8_t kSuccessful = 0x00;
constexpr uint8_t kFunctionNotSupported = 0x81;
constexpr uint8_t kBadVendorId = 0x83;
constexpr uint8_t kDeviceNotFound = 0x86;
constexpr uint8_t kBadRegisterNumber = 0x87;

void Put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

// Byte 10 must still be zero when summed, which holds on low_ freshly zero-filled; a good sum
// makes all 16 bytes total 0 mod 256, a bad one 1.
void WriteDirectory(uint8_t* at, uint32_t entry, bool goodSum) {
    std::memcpy(at, "_32_", 4);
    Put32(at + 4, entry);
    at[8] = 0;  // revision
    at[9] = 1;  // length in 16-byte units
    uint8_t sum = 0;
    for (int i = 0; i < 16; ++i) sum = static_cast<uint8_t>(sum + at[i]);
    at[10] = static_cast<uint8_t>(-sum + (goodSum ? 0 : 1));
}

void Answer(MachineRegisters& r, uint8_t status) {
    // Status goes to AH; any status other than success sets carry.
    r.eax = (r.eax & 0xFFFF00FF) | uint32_t{status} << 8;
    r.carry = status == kSuccessful ? 0 : 1;
}

}  // namespace

// Where the adapter's registers answer: wherever its BAR says.
uint32_t DosMachine::RegisterBase(size_t adapter) const {
    // Reads the live BAR, so SetRegisterBar moves where Read32, Write32 and DPMI refusals look; an
    // unknown adapter yields 0, and only the low dword counts.
    for (const Function& f : functions_) {
        if (f.adapter != adapter) continue;
        return GetConfig32(f.config, cfg::Bar(kRegisterBar)) & ~cfg::kBarFlagBits;
    }
    return 0;
}

void DosMachine::BuildBiosArea() {
    low_.assign(kBiosAreaEnd, 0);
    // Option ROM data that happens to spell the signature: the program
    // must go on scanning right behind it.
    WriteDirectory(&low_[kStraySignatureAt], 0xDEADBEEF, false);
    // noDirectory leaves only the stray signature; badChecksum writes the real directory with the
    // wrong sum.
    if (!faults_.noDirectory) WriteDirectory(&low_[kDirectoryAt], kBios32Entry, !faults_.badChecksum);
}

void DosMachine::BuildFunctions() {
    const auto& adapters = emulator_.model().adapters;
    for (size_t i = 0; i < adapters.size(); ++i) {
        const PciIdentity& pci = adapters[i].pci;
        Function f{};
        f.adapter = i;
        f.bus = static_cast<uint8_t>(pci.bus);
        // Device in bits 7-3, function in bits 2-0, e.g. device 3 function 1 gives 0x19.
        f.devFn = static_cast<uint8_t>((pci.device & 0x1F) << 3 | (pci.function & 7));
        PciBars bars = {};
        bars[kIoBar] = (kIoBase + static_cast<uint32_t>(i) * kIoStride) | cfg::kBarIoSpace;
        // The BAR after it stays zero from the initializer.
        bars[kRegisterBar] = (kRegisterBase + static_cast<uint32_t>(i) * kRegisterStride) | cfg::kBarMemory64;
        BuildControllerConfig(pci, bars, f.config);
        functions_.push_back(f);
    }
    // The PCI BIOS counts functions in bus order.
    std::stable_sort(functions_.begin(), functions_.end(), [](const Function& a, const Function& b) {
        return a.bus != b.bus ? a.bus < b.bus : a.devFn < b.devFn;
    });
}

void DosMachine::SetRegisterBar(size_t adapter, uint32_t low, uint32_t high) {
    for (Function& f : functions_) {
        if (f.adapter != adapter) continue;
        PutConfig32(f.config, cfg::Bar(kRegisterBar), low);
        PutConfig32(f.config, cfg::Bar(kRegisterBarHigh), high);
    }
}

void DosMachine::FarCall(uint32_t entry, MachineRegisters& r) {
    // Either directory setting also makes the BIOS32 entry answer as if nothing were there.
    if (entry == kBios32Entry && !faults_.noDirectory && !faults_.badChecksum) return Bios32Service(r);
    if (entry == kPciBiosBase + kPciBiosOffset) return PciBios(r);
    // Nothing is there: on a real machine the program would crash.
    Answer(r, kFunctionNotSupported);
}

void DosMachine::Bios32Service(MachineRegisters& r) {
    // EAX must hold the service name exactly; otherwise only AL changes.
    if (r.eax != kPciServiceName) {
        r.eax = (r.eax & 0xFFFFFF00) | 0x80;  // service not present
        return;
    }
    r.eax &= 0xFFFFFF00;
    r.ebx = kPciBiosBase;
    r.ecx = kPciBiosLength;
    r.edx = kPciBiosOffset;
}

void DosMachine::PciBios(MachineRegisters& r) {
    const uint16_t function = static_cast<uint16_t>(r.eax);
    const auto find = [&](uint8_t bus, uint8_t devFn) -> Function* {
        for (Function& f : functions_)
            if (f.bus == bus && f.devFn == devFn) return &f;
        return nullptr;
    };
    switch (function) {
        case 0xB101: {
            // CL reports the highest bus any function sits on, 0 when there are none.
            uint8_t lastBus = 0;
            for (const Function& f : functions_) lastBus = std::max(lastBus, f.bus);
            r.eax = (r.eax & 0xFFFF0000) | 0x0001;
            r.ebx = (r.ebx & 0xFFFF0000) | 0x0210;
            r.ecx = (r.ecx & 0xFFFFFF00) | lastBus;
            r.edx = kPciSignature;
            return Answer(r, kSuccessful);
        }
        case 0xB102: {
            const uint16_t device = static_cast<uint16_t>(r.ecx);
            const uint16_t vendor = static_cast<uint16_t>(r.edx);
            if (vendor == 0xFFFF) return Answer(r, kBadVendorId);
            // SI counts down over matching functions only, since index-- is not reached unless
            // vendor and device match, so index 1 returns the second match; bus goes to BH, devFn
            // to BL.
            uint32_t index = r.esi & 0xFFFF;
            for (const Function& f : functions_) {
                const uint16_t v = GetConfig16(f.config, cfg::kVendorId);
                const uint16_t d = GetConfig16(f.config, cfg::kDeviceId);
                if (v != vendor || d != device || index-- != 0) continue;
                r.ebx = (r.ebx & 0xFFFF0000) | uint32_t{f.bus} << 8 | f.devFn;
                return Answer(r, kSuccessful);
            }
            return Answer(r, kDeviceNotFound);
        }
        case 0xB108:
        case 0xB109:
        case 0xB10A: {
            const uint32_t width = function == 0xB108 ? 1 : function == 0xB109 ? 2 : 4;
            const uint32_t offset = r.edi & 0xFFFF;
            // Offset must be aligned to the width and end within config space.
            if (offset % width != 0 || offset + width > sizeof(PciConfigSpace)) return Answer(r, kBadRegisterNumber);
            const Function* f = find(static_cast<uint8_t>(r.ebx >> 8), static_cast<uint8_t>(r.ebx));
            // An absent bus/devFn reads as all ones yet still reports success.
            uint32_t value = 0xFFFFFFFF;
            if (f != nullptr) {
                value = 0;
                std::memcpy(&value, &f->config[offset], width);
            }
            // Keeps the ECX bits above the width, e.g. a 2-byte read of 0x1234 sets CX and leaves
            // the upper 16 bits.
            const uint32_t keep = width == 4 ? 0 : width == 2 ? 0xFFFF0000 : 0xFFFFFF00;
            r.ecx = (r.ecx & keep) | (width == 4 ? value : value & ~keep);
            return Answer(r, kSuccessful);
        }
        // Every other function, including configuration writes, gets function-not-supported.
        default: return Answer(r, kFunctionNotSupported);
    }
}

}  // namespace emu
