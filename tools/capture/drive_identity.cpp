/*
 * Fills a topology device record from a drive's own SCSI answers: the standard INQUIRY first, then
 * the VPD pages that the supported-pages list offers, then READ CAPACITY(16). Every read goes
 * through ScsiRead, and the Le, Be and FieldText decoders read short answers as zeros or blanks,
 * so a page the drive leaves out only leaves fields out or at their defaults. The serial is first
 * written from INQUIRY and may be replaced later, by the unit serial page on non-SATA drives or by
 * the ATA IDENTIFY data on SATA ones. Enclosure services units get no designator, medium or
 * capacity fields.
 */
#include "tools/capture/drive_identity.h"

#include <string>

#include "tools/capture/library_reads.h"

namespace capture {

namespace {

constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kReportLuns = 0xA0;
constexpr uint8_t kServiceActionIn16 = 0x9E;
constexpr uint8_t kReadCapacity16 = 0x10;

constexpr uint8_t kNoUnitHere = 0x7F;
constexpr uint8_t kZonedBlockDevice = 0x14;
constexpr uint8_t kEnclosureServices = 0x0D;

constexpr uint8_t kVpdSupported = 0x00;
constexpr uint8_t kVpdUnitSerial = 0x80;
constexpr uint8_t kVpdIdentification = 0x83;
constexpr uint8_t kVpdAtaInformation = 0x89;
constexpr uint8_t kVpdCharacteristics = 0xB1;

constexpr size_t kInquirySerialAt = 36;
constexpr size_t kInquirySerialWidth = 20;
constexpr size_t kAtaIdentifyAt = 60;  // in the ATA information page
constexpr uint16_t kAtaWriteCacheEnabled = 0x0020;  // word 85

Bytes Vpd(uint32_t key, uint8_t page, uint32_t length) {
    Bytes data;
    // EVPD (byte 1 bit 0) asks for the page named in byte 2, and the allocation length goes
    // big-endian into bytes 3 and 4, so 0x200 is sent as 0x02, 0x00. An empty result means the
    // read failed, and the readers below treat it as a page with nothing in it.
    if (!ScsiRead(key, {kInquiry, 0x01, page, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0},
                  length, data))
        data.clear();
    return data;
}

bool Offers(const Bytes& supported, uint8_t page) {
    // Byte 3 holds the list length, and the loop is bounded both by it and by the bytes actually
    // returned, so an empty list offers no page.
    for (size_t i = 4; i < 4 + Le(supported, 3, 1) && i < supported.size(); ++i)
        if (supported[i] == page) return true;
    return false;
}

// ATA strings hold two characters a word, the first in the high byte.
std::string AtaString(const Bytes& identify, size_t firstWord, size_t words) {
    std::string s;
    for (size_t i = 0; i < words * 2; ++i) {
        // i ^ 1 swaps each byte pair: i = 0 reads the word's high byte and i = 1 its low byte, so
        // a word stored as 'B','A' yields "AB". Bytes past the data count as blanks and are
        // trimmed with the rest.
        const size_t at = firstWord * 2 + (i ^ 1);
        s.push_back(at < identify.size() ? static_cast<char>(identify[at]) : ' ');
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The logical unit's own name (NAA or EUI-64) and which kind it is; a drive
// with neither names itself by vendor text only.
void ReadDesignators(const Bytes& page, nlohmann::ordered_json& device) {
    constexpr uint8_t kEui64 = 2, kNaa = 3;
    std::string kind = "T10";
    uint64_t name = 0;
    const size_t end = 4 + Be(page, 2, 2);
    for (size_t at = 4; at + 4 <= end && at + 4 <= page.size();) {
        const uint8_t association = (page[at + 1] >> 4) & 0x03;
        const uint8_t type = page[at + 1] & 0x0F;
        const size_t length = page[at + 3];
        // Only a designator of the logical unit itself (association 0) that is at least eight
        // bytes long counts, and the kind check keeps the first one found.
        if (association == 0 && length >= 8 && (type == kNaa || type == kEui64) && kind == "T10") {
            kind = type == kNaa ? "NAA" : "EUI64";
            // Only the first eight bytes are taken, so a 16-byte NAA name gives its leading half.
            name = Be(page, at + 4, 8);
        }
        // Each descriptor is a four-byte header plus the length held in its byte 3.
        at += 4 + length;
    }
    device["designator"] = kind;
    if (kind != "T10") device["wwn"] = HexNumber(name);
}

void ReadAtaIdentity(const Bytes& page, nlohmann::ordered_json& device) {
    // The IDENTIFY data starts at byte 60 and is 512 bytes long; a shorter page leaves the INQUIRY
    // serial in place.
    if (page.size() < kAtaIdentifyAt + 512) return;
    const Bytes identify(page.begin() + kAtaIdentifyAt, page.begin() + kAtaIdentifyAt + 512);
    std::string serial = AtaString(identify, 10, 10);
    // Leading blanks are stripped as well as trailing ones, and an all-blank serial becomes empty.
    serial.erase(0, serial.find_first_not_of(' ') == std::string::npos ? serial.size() : serial.find_first_not_of(' '));
    device["serial"] = serial;
    device["ataFirmware"] = AtaString(identify, 23, 4);
    device["ataModel"] = AtaString(identify, 27, 20);
    // Word 85 is read little-endian at byte 170, and its bit 5 reports an enabled write cache.
    device["writeCache"] = (Le(identify, 85 * 2, 2) & kAtaWriteCacheEnabled) != 0;
}

}  // namespace

bool ReadDriveIdentity(uint32_t key, bool sata, nlohmann::ordered_json& device) {
    Bytes inquiry;
    if (!ScsiRead(key, {kInquiry, 0, 0, 0, 0xFF, 0}, 0xFF, inquiry)) return false;
    // The peripheral device type is the low five bits of byte 0; the whole byte 0x7F is tested
    // separately below.
    const uint8_t type = inquiry[0] & 0x1F;
    if (inquiry[0] == kNoUnitHere) {
        // The unit answers at another LUN; REPORT LUNS names it.
        Bytes luns;
        // Byte 9 is the second byte of the first LUN entry, which follows the eight-byte list
        // header. A failed read leaves no lun field.
        if (ScsiRead(key, {kReportLuns, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0}, 16, luns)) device["lun"] = luns[9];
    }
    const bool sep = type == kEnclosureServices && inquiry[0] != kNoUnitHere;
    device["zoned"] = type == kZonedBlockDevice;
    device["removable"] = (inquiry[1] & 0x80) != 0;
    device["piCapable"] = (inquiry[5] & 0x01) != 0;
    device["vendor"] = FieldText(inquiry, 8, 8);
    device["product"] = FieldText(inquiry, 16, 16);
    device["revision"] = FieldText(inquiry, 32, 4);
    // Byte 4 counts the bytes after the first five. The FRU field therefore needs a length of 82
    // (74 + 8) on SATA and 126 (114 + 12) otherwise before it is taken to have been returned.
    const size_t inquiryLength = 5 + inquiry[4];
    // SATA drives: the IDENTIFY data below gives the serial as the drive has it.
    device["serial"] = FieldText(inquiry, kInquirySerialAt, kInquirySerialWidth);
    device["fruPartNumber"] = sata ? (inquiryLength >= 82 ? FieldText(inquiry, 74, 8) : "")
                                   : (inquiryLength >= 126 ? FieldText(inquiry, 114, 12) : "");
    const Bytes supported = Vpd(key, kVpdSupported, 0xFF);
    if (!sata) {
        const Bytes unitSerial = Vpd(key, kVpdUnitSerial, 0xFF);
        std::string text;
        for (size_t i = 4; i < 4 + Le(unitSerial, 3, 1) && i < unitSerial.size(); ++i)
            text.push_back(static_cast<char>(unitSerial[i]));
        // The INQUIRY field pads the serial with blanks the unit serial
        // number may carry as its own; the unit serial says which.
        const std::string field(inquiry.begin() + kInquirySerialAt,
                                inquiry.begin() + kInquirySerialAt + kInquirySerialWidth);
        std::string padded = text;
        if (padded.size() < kInquirySerialWidth) padded.resize(kInquirySerialWidth, ' ');
        // For example, a unit serial "ABC" pads to "ABC" plus 17 blanks. If the INQUIRY field
        // holds exactly that, serial becomes "ABC" and unitSerial is empty. A unit serial longer
        // than 20 characters never matches.
        if (padded == field) {
            device["serial"] = text;
            device["unitSerial"] = "";
        } else {
            device["unitSerial"] = text;
        }
    }
    // A unit at another LUN answers no VPD page here: what they say stays unsaid.
    if (!sep && !supported.empty()) ReadDesignators(Vpd(key, kVpdIdentification, 0x200), device);
    // On SATA drives this overwrites the INQUIRY serial with the one from the IDENTIFY data.
    if (sata && Offers(supported, kVpdAtaInformation)) ReadAtaIdentity(Vpd(key, kVpdAtaInformation, 0x240), device);
    if (!sep && !supported.empty()) {
        uint16_t rotation = 0;
        if (Offers(supported, kVpdCharacteristics)) {
            const Bytes b1 = Vpd(key, kVpdCharacteristics, 0x40);
            // A rate of 1 means a non-rotating medium. A rate of 0, whether unreported or from an
            // absent page, is written as HDD below.
            rotation = static_cast<uint16_t>(Be(b1, 4, 2));
            // The low nibble of byte 7 is the nominal form factor.
            device["formFactor"] = Le(b1, 7, 1) & 0x0F;
        }
        device["medium"] = rotation == 1 ? "SSD" : "HDD";
        device["rotationRate"] = rotation;
    }
    Bytes capacity;
    if (!sep && ScsiRead(key, {kServiceActionIn16, kReadCapacity16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0}, 32,
                         capacity)) {
        device["blockSize"] = Be(capacity, 8, 4);
        // Bytes 0–7 hold the last LBA, so the count is one more: a last LBA of 999 gives 1000
        // blocks.
        device["blocks"] = Be(capacity, 0, 8) + 1;
        device["physicalBlockExponent"] = capacity[13] & 0x0F;
        // Bit 0 of byte 12 enables protection, and bits 1–3 hold P_TYPE, which is reported plus
        // one. So P_TYPE 0 gives type 1, and no protection gives 0.
        device["piType"] = (capacity[12] & 0x01) ? ((capacity[12] >> 1) & 0x07) + 1 : 0;
    }
    // Returns true once INQUIRY has answered, whatever the later reads did.
    return true;
}

}  // namespace capture
