#include "emu/drive/ata_identify.h"

#include <algorithm>
#include <string>

namespace emu {

namespace {

void PutWord(Bytes& b, size_t word, uint16_t v) { Put16(b, word * 2, v); }

// ATA strings hold two characters per word, the first in the high byte.
void PutAtaString(Bytes& b, size_t firstWord, size_t words, const std::string& s) {
    for (size_t i = 0; i < words * 2; ++i) {
        char c = i < s.size() ? s[i] : ' ';
        b[firstWord * 2 + (i ^ 1)] = static_cast<uint8_t>(c);
    }
}

}  // namespace

std::string AtaSerialField(const Device& d) {
    std::string serial = d.serial.substr(0, 20);
    serial.insert(0, 20 - serial.size(), ' ');
    return serial;
}

Bytes AtaIdentify(const Device& d) {
    Bytes b(512, 0);
    uint64_t sectors = d.blocks;
    PutWord(b, 0, 0x0040);
    PutWord(b, 1, 16383);
    PutWord(b, 3, 16);
    PutWord(b, 6, 63);
    PutAtaString(b, 10, 10, AtaSerialField(d));
    PutAtaString(b, 23, 4, d.ataFirmware);
    PutAtaString(b, 27, 20, d.ataModel);
    PutWord(b, 47, 0x8010);
    PutWord(b, 49, 0x2F00);
    PutWord(b, 50, 0x4000);
    PutWord(b, 53, 0x0007);
    PutWord(b, 59, 0x0110);  // multiple-sector setting valid: 16 sectors, as word 47 offers
    uint32_t sectors28 = static_cast<uint32_t>(std::min<uint64_t>(sectors, 0x0FFFFFFF));
    PutWord(b, 60, static_cast<uint16_t>(sectors28));
    PutWord(b, 61, static_cast<uint16_t>(sectors28 >> 16));
    PutWord(b, 63, 0x0407);
    PutWord(b, 64, 0x0003);
    for (size_t w = 65; w <= 68; ++w) PutWord(b, w, 120);
    PutWord(b, 75, 31);
    PutWord(b, 76, 0x010E);  // SATA 1.5/3/6 Gb/s, native command queuing
    PutWord(b, 80, 0x07F0);  // ATA/ATAPI-4 to ACS-2
    PutWord(b, 82, 0x746B);
    PutWord(b, 83, 0x7400);  // 48-bit addressing, cache flushes
    PutWord(b, 84, 0x4100);  // world wide name
    PutWord(b, 85, static_cast<uint16_t>(0x7409 | (d.writeCache ? 0x0020 : 0)));
    PutWord(b, 86, 0x3400);
    PutWord(b, 87, 0x4100);
    PutWord(b, 88, 0x407F);  // UDMA 0-6, mode 6 selected
    for (int i = 0; i < 4; ++i) PutWord(b, 100 + i, static_cast<uint16_t>(sectors >> (16 * i)));
    uint16_t sectorSizes = 0x4000;
    if (d.physicalBlockExponent) sectorSizes |= 0x2000 | (d.physicalBlockExponent & 0x0F);
    if (d.blockSize != 512) {
        sectorSizes |= 0x1000;
        PutWord(b, 117, static_cast<uint16_t>(d.blockSize / 2));
        PutWord(b, 118, static_cast<uint16_t>((d.blockSize / 2) >> 16));
    }
    PutWord(b, 106, sectorSizes);
    for (int i = 0; i < 4; ++i) PutWord(b, 108 + i, static_cast<uint16_t>(d.wwn >> (48 - 16 * i)));
    PutWord(b, 168, d.formFactor & 0x0F);
    if (d.medium == Medium::Ssd) PutWord(b, 169, 0x0001);  // data set management (trim)
    PutWord(b, 217, d.rotationRate);
    PutWord(b, 222, 0x103F);  // serial transport: ATA8-AST, SATA 1.0a, II extensions, 2.5, 2.6, 3.0
    // Integrity word: signature A5h and a checksum that makes all bytes sum to 0.
    b[510] = 0xA5;
    uint8_t sum = 0;
    for (size_t i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + b[i]);
    b[511] = static_cast<uint8_t>(-sum);
    return b;
}

}  // namespace emu
