#include "emu/drive/scsi_commands.h"

#include <algorithm>

namespace emu {

namespace {

constexpr uint8_t kGood = 0x00;
constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kIllegalRequest = 0x05;
constexpr uint8_t kAscInvalidOpcode = 0x20;
constexpr uint8_t kAscInvalidFieldInCdb = 0x24;
constexpr uint8_t kAscLunNotSupported = 0x25;

ScsiResult Check(uint8_t key, uint8_t asc, uint8_t ascq = 0) {
    ScsiResult r;
    r.status = kCheckCondition;
    r.sense.assign(18, 0);
    r.sense[0] = 0x70;  // current error, fixed format
    r.sense[2] = key;
    r.sense[7] = 10;
    r.sense[12] = asc;
    r.sense[13] = ascq;
    return r;
}

ScsiResult Good(Bytes data) {
    ScsiResult r;
    r.status = kGood;
    r.data = std::move(data);
    return r;
}

bool IsBlockDevice(const LogicalUnit& u) { return u.peripheralType == 0x00 || u.peripheralType == 0x14; }

Bytes StandardInquiry(const LogicalUnit& u) {
    // SAS drives of the OEM carry their part number at 114-125, beyond the
    // usual 96 bytes; the translated SATA identity keeps it at 74-81.
    size_t length = (!u.fru.empty() && !u.sata) ? 128 : 96;
    Bytes b(length, 0);
    b[0] = u.peripheralType;
    b[1] = u.removable ? 0x80 : 0x00;
    b[2] = 0x06;  // SPC-4
    b[3] = 0x12;  // hierarchical addressing, response format 2
    b[4] = static_cast<uint8_t>(length - 5);
    b[5] = u.piCapable ? 0x01 : 0x00;
    // Enclosure services, or multiport for dual-ported SAS drives (a SATA
    // drive has one port).
    b[6] = u.peripheralType == 0x0D ? 0x40 : u.sata ? 0x00 : 0x10;
    b[7] = 0x02;                                    // command queuing
    PutText(b, 8, 8, u.vendor);
    PutText(b, 16, 16, u.product);
    PutText(b, 32, 4, u.revision);
    PutText(b, 36, 20, u.serial);
    // Version descriptors: SAM-5, SPC-4, SBC-3 (or SES-3), SAS-3 / SAT-3.
    PutBe16(b, 58, 0x00A0);
    PutBe16(b, 60, 0x0460);
    PutBe16(b, 62, u.peripheralType == 0x0D ? 0x0680 : 0x04C0);
    PutBe16(b, 64, u.sata ? 0x1EA0 : 0x0C60);
    if (!u.fru.empty()) {
        if (u.sata) PutText(b, 74, 8, u.fru);
        else PutText(b, 114, 12, u.fru);
    }
    return b;
}

std::vector<uint8_t> SupportedVpdPages(const LogicalUnit& u) {
    std::vector<uint8_t> pages = {0x00, 0x80, 0x83};
    if (u.sata) pages.push_back(0x89);
    if (u.rotationRate != 0 && u.peripheralType != 0x0D) pages.push_back(0xB1);
    if (u.peripheralType == 0x14) pages.push_back(0xB6);
    return pages;
}

// ATA Information: who translates, the drive's signature FIS and its
// IDENTIFY DEVICE data.
Bytes AtaInformation(const LogicalUnit& u) {
    Bytes page(60, 0);
    page[0] = u.peripheralType;
    page[1] = 0x89;
    PutText(page, 8, 8, "QVS");
    PutText(page, 16, 16, "SAS-SATA Bridge");
    PutText(page, 32, 4, "0100");
    page[36] = 0x34;  // register device-to-host FIS with an ATA device's signature
    page[38] = 0x50;
    page[39] = 0x01;
    page[48] = 0x01;
    page[56] = 0xEC;  // the data below answers IDENTIFY DEVICE
    page.insert(page.end(), u.ataIdentify.begin(), u.ataIdentify.end());
    PutBe16(page, 2, static_cast<uint16_t>(page.size() - 4));
    return page;
}

// Zoned Block Device Characteristics of a host-managed drive: reads past
// the write pointer are refused, and no limit is reported for preferred zones.
Bytes ZonedCharacteristics(const LogicalUnit& u) {
    Bytes page(64, 0);
    page[0] = u.peripheralType;
    page[1] = 0xB6;
    PutBe16(page, 2, 0x003C);
    PutBe32(page, 8, 0xFFFFFFFF);   // optimal open sequential-write-preferred zones: not reported
    PutBe32(page, 12, 0xFFFFFFFF);  // optimal non-sequentially written ones: not reported
    PutBe32(page, 16, 128);         // maximum open sequential-write-required zones
    return page;
}

void AddDesignator(Bytes& page, uint8_t codeSetAndProtocol, uint8_t assocAndType, const Bytes& value) {
    page.push_back(codeSetAndProtocol);
    page.push_back(assocAndType);
    page.push_back(0);
    page.push_back(static_cast<uint8_t>(value.size()));
    page.insert(page.end(), value.begin(), value.end());
}

Bytes Be64Bytes(uint64_t v) {
    Bytes b(8, 0);
    PutBe64(b, 0, v);
    return b;
}

Bytes DeviceIdentification(const LogicalUnit& u) {
    constexpr uint8_t kBinary = 0x01, kAscii = 0x02;
    constexpr uint8_t kSasProtocol = 0x60;
    constexpr uint8_t kPiv = 0x80, kTargetPort = 0x10, kTargetDevice = 0x20;
    constexpr uint8_t kT10 = 1, kEui64 = 2, kNaa = 3, kRelativePort = 4;
    Bytes page = {0x00, 0x83, 0x00, 0x00};
    page[0] = u.peripheralType;

    std::string t10(8, ' ');
    for (size_t i = 0; i < u.vendor.size() && i < 8; ++i) t10[i] = u.vendor[i];
    if (u.sata) {
        std::string model = u.ataModel;
        model.resize(40, ' ');
        t10 += model + u.unitSerial;  // the IDENTIFY fields as they stand, blanks included
    } else {
        std::string product = u.product;
        product.resize(16, ' ');
        t10 += product + (u.serial.empty() ? u.unitSerial : u.serial);
    }
    AddDesignator(page, kAscii, kT10, Bytes(t10.begin(), t10.end()));
    if (u.designator == "NAA") {
        AddDesignator(page, kBinary, kNaa, Be64Bytes(u.name));
    } else if (u.designator == "NAA16") {
        Bytes v = Be64Bytes(u.name);
        Bytes ext = Be64Bytes(u.nameExtension);
        v.insert(v.end(), ext.begin(), ext.end());
        AddDesignator(page, kBinary, kNaa, v);
    } else if (u.designator == "EUI64") {
        AddDesignator(page, kBinary, kEui64, Be64Bytes(u.name));
    }
    if (u.portAddress) {
        AddDesignator(page, kSasProtocol | kBinary, kPiv | kTargetPort | kNaa, Be64Bytes(u.portAddress));
        AddDesignator(page, kSasProtocol | kBinary, kPiv | kTargetPort | kRelativePort, {0, 0, 0, 1});
    }
    if (u.deviceName)
        AddDesignator(page, kSasProtocol | kBinary, kPiv | kTargetDevice | kNaa, Be64Bytes(u.deviceName));
    PutBe16(page, 2, static_cast<uint16_t>(page.size() - 4));
    return page;
}

ScsiResult Inquiry(const LogicalUnit& u, const Bytes& cdb) {
    uint16_t allocation = GetBe16(cdb, 3);
    bool evpd = cdb[1] & 0x01;
    uint8_t pageCode = cdb[2];
    Bytes data;
    if (!evpd) {
        if (pageCode != 0) return Check(kIllegalRequest, kAscInvalidFieldInCdb);
        data = StandardInquiry(u);
    } else {
        auto pages = SupportedVpdPages(u);
        if (std::find(pages.begin(), pages.end(), pageCode) == pages.end())
            return Check(kIllegalRequest, kAscInvalidFieldInCdb);
        switch (pageCode) {
        case 0x00:
            data = {u.peripheralType, 0x00, 0x00, static_cast<uint8_t>(pages.size())};
            data.insert(data.end(), pages.begin(), pages.end());
            break;
        case 0x80:
            data = {u.peripheralType, 0x80, 0x00, static_cast<uint8_t>(u.unitSerial.size())};
            data.insert(data.end(), u.unitSerial.begin(), u.unitSerial.end());
            break;
        case 0x83:
            data = DeviceIdentification(u);
            break;
        case 0x89:
            data = AtaInformation(u);
            break;
        case 0xB6:
            data = ZonedCharacteristics(u);
            break;
        case 0xB1:
            data.assign(64, 0);
            data[0] = u.peripheralType;
            data[1] = 0xB1;
            PutBe16(data, 2, 0x003C);
            PutBe16(data, 4, u.rotationRate);
            data[7] = u.formFactor & 0x0F;
            break;
        }
    }
    if (data.size() > allocation) data.resize(allocation);
    return Good(std::move(data));
}

ScsiResult ReadCapacity10(const LogicalUnit& u) {
    Bytes d(8, 0);
    uint64_t last = u.blocks ? u.blocks - 1 : 0;
    // A unit too large for 32 bits answers 0xFFFFFFFF so the host asks again
    // with the 16-byte command.
    PutBe32(d, 0, last > 0xFFFFFFFEULL ? 0xFFFFFFFFU : static_cast<uint32_t>(last));
    PutBe32(d, 4, u.blockSize);
    return Good(std::move(d));
}

ScsiResult ReadCapacity16(const LogicalUnit& u, const Bytes& cdb) {
    if ((cdb[1] & 0x1F) != 0x10) return Check(kIllegalRequest, kAscInvalidFieldInCdb);
    uint32_t allocation = GetBe32(cdb, 10);
    Bytes d(32, 0);
    PutBe64(d, 0, u.blocks ? u.blocks - 1 : 0);
    PutBe32(d, 8, u.blockSize);
    if (u.piType) d[12] = static_cast<uint8_t>(((u.piType - 1) << 1) | 0x01);
    d[13] = u.physicalBlockExponent & 0x0F;
    // A host-managed zoned unit reports the last block of the whole unit (RC BASIS 01b).
    if (u.peripheralType == 0x14) d[12] |= 0x10;
    if (d.size() > allocation) d.resize(allocation);
    return Good(std::move(d));
}

ScsiResult ReportLuns(const LogicalUnit& u, const Bytes& cdb) {
    uint32_t allocation = GetBe32(cdb, 6);
    if (allocation < 16) return Check(kIllegalRequest, kAscInvalidFieldInCdb);
    Bytes d(16, 0);
    PutBe32(d, 0, 8);
    d[9] = u.lun;
    return Good(std::move(d));
}

}  // namespace

size_t CdbLengthOf(uint8_t opcode) {
    switch (opcode >> 5) {
    case 0:
        return 6;
    case 1:
    case 2:
        return 10;
    case 4:
        return 16;
    case 5:
        return 12;
    default:
        return 0;
    }
}

ScsiResult ExecuteCdb(const LogicalUnit& u, const Bytes& cdb, uint8_t lun) {
    if (cdb.empty() || cdb.size() < CdbLengthOf(cdb[0])) return Check(kIllegalRequest, kAscInvalidFieldInCdb);
    uint8_t opcode = cdb[0];
    if (lun != u.lun) {
        // Nothing answers at this LUN: INQUIRY says so in its first byte,
        // every other command is refused.
        if (opcode == 0x12 && !(cdb[1] & 1)) {
            Bytes d = StandardInquiry(u);
            d[0] = 0x7F;
            uint16_t allocation = GetBe16(cdb, 3);
            if (d.size() > allocation) d.resize(allocation);
            return Good(std::move(d));
        }
        if (opcode != 0xA0) return Check(kIllegalRequest, kAscLunNotSupported);
    }
    switch (opcode) {
    case 0x00:  // TEST UNIT READY
        return Good({});
    case 0x12:
        return Inquiry(u, cdb);
    case 0x25:
        if (!IsBlockDevice(u)) break;
        return ReadCapacity10(u);
    case 0x9E:
        if (!IsBlockDevice(u)) break;
        return ReadCapacity16(u, cdb);
    case 0xA0:
        return ReportLuns(u, cdb);
    default:
        break;
    }
    return Check(kIllegalRequest, kAscInvalidOpcode);
}

}  // namespace emu
