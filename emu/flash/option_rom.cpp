#include "emu/flash/option_rom.h"

namespace emu {

Bytes BuildOptionRom(uint32_t version, uint32_t size, uint16_t vendorId, uint16_t deviceId) {
    constexpr size_t kPcirAt = 0x40;
    constexpr size_t kPcirLength = 0x1C;  // structure revision 3
    size = (size + 511) & ~511U;
    if (size < 1024) size = 1024;
    Bytes rom(size, 0);
    Put16(rom, 0, 0xAA55);
    Put8(rom, 2, static_cast<uint8_t>(size / 512 > 255 ? 255 : size / 512));  // initialisation size
    Put8(rom, 3, 0xEB);  // jump to the entry point
    Put8(rom, 4, 0x4B);
    Put16(rom, 0x18, kPcirAt);
    PutText(rom, 0x20, 16, "QVS BIOS", '\0');
    PutText(rom, kPcirAt, 4, "PCIR");
    Put16(rom, kPcirAt + 0x04, vendorId);
    Put16(rom, kPcirAt + 0x06, deviceId);
    Put16(rom, kPcirAt + 0x0A, kPcirLength);
    Put8(rom, kPcirAt + 0x0C, 3);
    Put8(rom, kPcirAt + 0x0D, 0x00);  // class code: serial attached SCSI controller
    Put8(rom, kPcirAt + 0x0E, 0x07);
    Put8(rom, kPcirAt + 0x0F, 0x01);
    Put16(rom, kPcirAt + 0x10, static_cast<uint16_t>(size / 512));
    Put16(rom, kPcirAt + 0x12, static_cast<uint16_t>(version >> 16));
    Put8(rom, kPcirAt + 0x14, 0x00);  // x86 code
    Put8(rom, kPcirAt + 0x15, 0x80);  // last image
    Put8(rom, kPcirAt + kPcirLength, static_cast<uint8_t>(version >> 8));
    Put8(rom, kPcirAt + kPcirLength + 1, static_cast<uint8_t>(version));
    // Filler that is not all zero, so partial reads show where they went.
    for (size_t i = 0x100; i + 1 < size; ++i) rom[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < size; ++i) sum = static_cast<uint8_t>(sum + rom[i]);
    rom[size - 1] = static_cast<uint8_t>(-sum);  // option ROMs sum to zero
    return rom;
}

}  // namespace emu
