// Finding and calling the protected-mode PCI BIOS.
#include "platform/dos/pci_bios.h"

#include "platform/dos/machine.h"

namespace pcibios {

namespace {

// The BIOS area the service directory lives in; a directory is 16 bytes.
constexpr uint32_t kScanFirst = 0xE0000;
// The last start scanned: the 16 bytes read from it end at 0xFFFFE, still inside the BIOS area.
constexpr uint32_t kScanLast = 0xFFFEF;
constexpr uint32_t kDirectoryBytes = 16;
constexpr uint32_t kDirectoryEntry = 4;
constexpr uint32_t kDirectoryLength = 9;  // in 16-byte units
constexpr uint32_t kDirectorySignature = 0x5F32335F;  // "_32_"
constexpr uint32_t kPciService = 0x49435024;           // "$PCI"
constexpr uint32_t kPciSignature = 0x20494350;         // "PCI "
// Bounds that a service's reported base and length must keep; outside them the service counts as
// absent and no entry is set.
constexpr uint32_t kServiceBaseLast = 0xFFFFE;
constexpr uint32_t kServiceLengthMost = 0x20000;

// Function numbers go into EAX; each call returns its status in AH.
constexpr uint16_t kInstallationCheck = 0xB101;
constexpr uint16_t kFindDevice = 0xB102;
constexpr uint16_t kReadByte = 0xB108;
constexpr uint16_t kReadWord = 0xB109;
constexpr uint16_t kReadDword = 0xB10A;

// The PCI BIOS entry shared by every call in this file; 0 means none is known, and Call then fails
// with kNoBios without calling out.
uint32_t g_entry = 0;

// Little-endian assembly from four byte loads; the top byte is widened before its shift because a
// promoted int would overflow for bytes of 0x80 and up.
uint32_t Read32(uint32_t at) {
    return MachineRead8(at) | MachineRead8(at + 1) << 8 | MachineRead8(at + 2) << 16 |
           static_cast<uint32_t>(MachineRead8(at + 3)) << 24;
}

// The directory's entry point, 0 when there is no valid directory.
uint32_t FindDirectory() {
    uint32_t at = kScanFirst;
    while (at <= kScanLast) {
        if (Read32(at) != kDirectorySignature) {
            ++at;
            continue;
        }
        const uint32_t start = at;
        uint8_t sum = 0;
        // The 16 bytes must sum to 0 modulo 256 (the uint8_t wraps); the loop also moves at past
        // them, so after a failed candidate the scan resumes 16 bytes on.
        for (uint32_t i = 0; i < kDirectoryBytes; ++i, ++at) sum = static_cast<uint8_t>(sum + MachineRead8(at));
        // Only a directory of one 16-byte unit is accepted; its entry point is the dword at offset
        // 4.
        if (sum == 0 && MachineRead8(start + kDirectoryLength) == 1) return Read32(start + kDirectoryEntry);
        // A signature inside stray data: carry on behind it.
    }
    return 0;
}

uint32_t FindPciService(uint32_t directory) {
    MachineRegisters r{};
    r.eax = kPciService;
    r.ebx = 0;
    // AL is 0 when the service exists; EBX then holds its base, ECX its length and EDX the entry's
    // offset from that base.
    MachineFarCall(directory, &r);
    const bool present = (r.eax & 0xFF) == 0;
    const bool baseInBios = r.ebx >= kScanFirst && r.ebx <= kServiceBaseLast;
    const bool lengthSane = r.ecx >= 1 && r.ecx <= kServiceLengthMost;
    // Base 0xF0000 with offset 0x1234 gives the entry 0xF1234.
    return present && baseInBios && lengthSane ? r.ebx + r.edx : 0;
}

uint8_t Call(MachineRegisters& r) {
    if (g_entry == 0) return kNoBios;
    MachineFarCall(g_entry, &r);
    const uint8_t status = static_cast<uint8_t>(r.eax >> 8);
    // A carry with AH 0 becomes kFailedWithoutCode, so a failed call never reads as kSuccessful.
    if (r.carry != 0 && status == 0) return kFailedWithoutCode;
    return status;
}

MachineRegisters ConfigRead(uint16_t function, uint8_t bus, uint8_t devFn, uint16_t offset) {
    MachineRegisters r{};
    r.eax = function;
    // BH takes the bus and BL the device-and-function byte: bus 2 with devFn 0x41 gives EBX
    // 0x0241.
    r.ebx = static_cast<uint32_t>(bus) << 8 | devFn;
    r.edi = offset;
    return r;
}

}  // namespace

uint32_t Entry() { return g_entry; }

void ForgetEntry() { g_entry = 0; }

uint8_t FindPciBios(InstallationCheck* found) {
    // Cleared first, so every failure path below leaves no entry behind.
    g_entry = 0;
    const uint32_t directory = FindDirectory();
    if (directory != 0) g_entry = FindPciService(directory);
    if (g_entry == 0) return kNoBios;
    MachineRegisters r{};
    r.eax = kInstallationCheck;
    MachineFarCall(g_entry, &r);
    // The entry is kept only when the installation check clears carry and returns the PCI
    // signature in EDX.
    if (r.carry != 0 || r.edx != kPciSignature) {
        g_entry = 0;
        return kNoBios;
    }
    if (found != nullptr) {
        found->major = static_cast<uint8_t>(r.ebx >> 8);
        found->minor = static_cast<uint8_t>(r.ebx);
        found->lastBus = static_cast<uint8_t>(r.ecx);
    }
    return kSuccessful;
}

uint8_t FindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, uint8_t* bus, uint8_t* devFn) {
    MachineRegisters r{};
    r.eax = kFindDevice;
    r.ecx = deviceId;
    r.edx = vendorId;
    r.esi = index;
    const uint8_t status = Call(r);
    *bus = static_cast<uint8_t>(r.ebx >> 8);
    *devFn = static_cast<uint8_t>(r.ebx);
    return status;
}

uint8_t ReadConfig8(uint8_t bus, uint8_t devFn, uint16_t offset, uint8_t* value) {
    MachineRegisters r = ConfigRead(kReadByte, bus, devFn, offset);
    const uint8_t status = Call(r);
    *value = static_cast<uint8_t>(r.ecx);
    return status;
}

uint8_t ReadConfig16(uint8_t bus, uint8_t devFn, uint16_t offset, uint16_t* value) {
    MachineRegisters r = ConfigRead(kReadWord, bus, devFn, offset);
    const uint8_t status = Call(r);
    *value = static_cast<uint16_t>(r.ecx);
    return status;
}

uint8_t ReadConfig32(uint8_t bus, uint8_t devFn, uint16_t offset, uint32_t* value) {
    MachineRegisters r = ConfigRead(kReadDword, bus, devFn, offset);
    const uint8_t status = Call(r);
    *value = r.ecx;
    return status;
}

}  // namespace pcibios
