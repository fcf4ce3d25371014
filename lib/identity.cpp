/*
 * Reads a device's identity over SCSI pass-through and configuration pages: standard INQUIRY data,
 * VPD pages 0x00, 0x80, 0x83 and 0xB1, READ CAPACITY(10) with a fall-back to (16), and the SAS
 * device, PHY and IO Unit pages. FillScsiIdentity runs the SCSI sequence into one DeviceIdentity,
 * reusing one 255-byte buffer for every inquiry. FillSasLocation and FillPowerFields add the SAS
 * side, and the former can hand its device page 0 to the latter so it is read only once. Each
 * parser clamps the lengths it reads to the inquiry size.
 */
#include "lib/identity.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "lib/config_page.h"
#include "lib/context.h"
#include "lib/ioc_facts.h"
#include "lib/scsi_passthrough.h"
#include "platform/pal.h"

namespace {

// Matches the 0xFF allocation length sent in byte 4 of every INQUIRY CDB.
constexpr uint32_t kInquirySize = 255;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kReadCapacity10 = 0x25;
constexpr uint8_t kServiceActionIn16 = 0x9E;
constexpr uint8_t kReadCapacity16 = 0x10;
constexpr uint8_t kVpdSupported = 0x00;
constexpr uint8_t kVpdUnitSerial = 0x80;
constexpr uint8_t kVpdIdentification = 0x83;
constexpr uint8_t kVpdCharacteristics = 0xB1;

QvsLib2Status Inquiry(const IdentityTarget& t, uint8_t evpdPage, bool evpd, uint8_t* data) {
    // Byte 1 carries the EVPD bit and byte 2 the page code; the buffer is cleared first so a short
    // response leaves zeros after its end.
    const uint8_t cdb[6] = {kInquiry, static_cast<uint8_t>(evpd ? 1 : 0), evpdPage, 0, 0xFF, 0};
    PalMemSet(data, 0, kInquirySize);
    return ScsiRead(*t.adapter, t.physDisk, t.devHandle, t.lun, cdb, sizeof cdb, data, kInquirySize);
}

QvsLib2Status ReadCapacity(const IdentityTarget& t, DeviceIdentity& identity) {
    uint8_t data10[8] = {};
    const uint8_t cdb10[10] = {kReadCapacity10};
    QvsLib2Status status = ScsiRead(*t.adapter, t.physDisk, t.devHandle, t.lun, cdb10, sizeof cdb10, data10, sizeof data10);
    if (status != kQvsOk) return status;
    // READ CAPACITY(10) answers the last LBA and the block length, both big-endian.
    uint64_t lastLba = wire::GetBe32(data10, 0);
    uint32_t blockLength = wire::GetBe32(data10, 4);
    // 0xFFFFFFFF means the last LBA does not fit in 32 bits: READ CAPACITY(16) is sent as service
    // action 0x10 of SERVICE ACTION IN, its allocation length in byte 13.
    if (lastLba == 0xFFFFFFFFu) {
        uint8_t data16[32] = {};
        uint8_t cdb16[16] = {kServiceActionIn16, kReadCapacity16};
        cdb16[13] = sizeof data16;
        status = ScsiRead(*t.adapter, t.physDisk, t.devHandle, t.lun, cdb16, sizeof cdb16, data16, sizeof data16);
        if (status != kQvsOk) return status;
        lastLba = wire::GetBe64(data16, 0);
        blockLength = wire::GetBe32(data16, 8);
    }
    identity.lastLba = lastLba;
    identity.blockLength = blockLength;
    // Traced: lastLba 1000 with 512-byte blocks gives 512000.
    identity.capacity = lastLba * blockLength;
    return kQvsOk;
}

QvsLib2Status ReadIdentifier(const IdentityTarget& t, DeviceIdentity& identity, uint8_t* buffer) {
    const QvsLib2Status status = Inquiry(t, kVpdIdentification, true, buffer);
    if (status == kQvsOk) ParseIdentifier(buffer, identity);
    return status;
}

QvsLib2Status ReadRotation(const IdentityTarget& t, DeviceIdentity& identity, uint8_t* buffer) {
    QvsLib2Status status = Inquiry(t, kVpdSupported, true, buffer);
    // A device without page 0xB1 listed ends here with its status, the rotation fields left as
    // they were.
    if (status != kQvsOk || !VpdPageListed(buffer, kVpdCharacteristics)) return status;
    status = Inquiry(t, kVpdCharacteristics, true, buffer);
    if (status != kQvsOk) return status;
    identity.rotationRate = wire::GetBe16(buffer, 4);
    // Rate 1 is the standard's value for a non-rotating medium; the form factor is the low nibble
    // of byte 7.
    identity.nonRotating = identity.rotationRate == 1 ? 1 : 0;
    identity.formFactor = wire::Get8(buffer, 7) & 0x0F;
    return kQvsOk;
}

bool IsBlank(char c) { return c == ' '; }

}  // namespace

void ParseUnitSerial(const uint8_t* vpd80, DeviceIdentity& identity) {
    // Anything but page 0x80 in byte 1 leaves the identity untouched.
    if (vpd80[1] != kVpdUnitSerial) return;
    uint32_t length = wire::GetBe16(vpd80, 2);
    const uint32_t room = kInquirySize - 4;
    // The length is clamped to what follows the 4-byte header in the buffer, then to the field.
    if (length > room) length = room;
    if (length > sizeof identity.unitSerial) length = sizeof identity.unitSerial;
    const char* text = reinterpret_cast<const char*>(vpd80 + 4);
    uint32_t first = 0;
    while (first < length && IsBlank(text[first])) ++first;
    // Blanks are trimmed at both ends: "  AB12  " with length 8 gives first 2 and end 6, so "AB12"
    // with length 4; all blanks give length 0.
    uint32_t end = length;
    while (end > first && IsBlank(text[end - 1])) --end;
    PalMemSet(identity.unitSerial, 0, sizeof identity.unitSerial);
    PalMemCpy(identity.unitSerial, text + first, end - first);
    identity.unitSerialLength = end - first;
}

void ParseIdentifier(const uint8_t* vpd83, DeviceIdentity& identity) {
    // Page length in bytes 2-3 plus the 4-byte header, capped at the buffer.
    const uint32_t pageEnd = 4u + wire::GetBe16(vpd83, 2);
    const uint32_t limit = pageEnd < kInquirySize ? pageEnd : kInquirySize;
    const uint8_t* best[4] = {};  // by the low two bits of the designator type
    // Each designator has a 4-byte header with its length in byte 3; the walk stops at one that
    // would run past the limit.
    for (uint32_t at = 4; at + 4 <= limit;) {
        const uint32_t length = vpd83[at + 3];
        if (at + 4 + length > limit) break;
        // Only designators with association 0, the logical unit itself, are kept.
        const uint8_t association = (vpd83[at + 1] >> 4) & 0x3;
        if (association == 0) {
            const uint8_t kind = vpd83[at + 1] & 0x3;
            // Type 0 is skipped; only the low two bits of the type index best, and a later
            // designator of the same index replaces an earlier one.
            if (kind != 0) best[kind] = vpd83 + at;
            if (kind == 3) break;
        }
        at += 4 + length;
    }
    // Index 3 is preferred over 2, and 2 over 1.
    const uint8_t* chosen = best[3] != nullptr ? best[3] : (best[2] != nullptr ? best[2] : best[1]);
    identity.identifierLength = 0;
    if (chosen == nullptr) return;
    const uint32_t length = chosen[3];
    identity.identifierCodeSet = chosen[0] & 0x0F;
    // An identifier too long for the field keeps its code set but length 0.
    if (length > sizeof identity.identifier) return;
    PalMemSet(identity.identifier, 0, sizeof identity.identifier);
    PalMemCpy(identity.identifier, chosen + 4, length);
    identity.identifierLength = length;
}

bool VpdPageListed(const uint8_t* vpd00, uint8_t page) {
    const uint32_t count = vpd00[3];
    // The count comes from byte 3 and is bounded by the buffer.
    for (uint32_t i = 0; i < count && 4 + i < kInquirySize; ++i) {
        if (vpd00[4 + i] == page) return true;
    }
    return false;
}

QvsLib2Status FillSasLocation(const IdentityTarget& t, DeviceIdentity& identity, bool withPhysicalPort,
                              uint8_t* dev0Out) {
    // Adapters that are not SAS IR products read nothing and answer kQvsOk.
    if (!IsSasIrProduct(t.adapter->iocFacts)) return kQvsOk;
    uint8_t dev0[page::sasdev0::kSize] = {};
    const QvsLib2Status status = ReadPage(&t.adapter->id.key, page::kTypeExtended, 0, page::kExtSasDevice,
                                          page::kFormDeviceByHandle | t.devHandle, dev0, sizeof dev0);
    if (status == kQvsOk) {
        identity.sasAddress = wire::Get64(dev0, page::sasdev0::kSasAddress);
        identity.enclosureHandle = wire::Get16(dev0, page::sasdev0::kEnclosureHandle);
        identity.slot = wire::Get16(dev0, page::sasdev0::kSlot);
        if (withPhysicalPort) identity.physicalPort = wire::Get8(dev0, page::sasdev0::kPhysicalPort);
        if (dev0Out != nullptr) PalMemCpy(dev0Out, dev0, sizeof dev0);
    } else if (status == kQvsConfigNoSuchPage) {
        // Not a SAS device: a RAID volume is known to the host by its WWID.
        uint8_t vol1[page::vol1::kSize] = {};
        if (ReadPage(&t.adapter->id.key, page::kTypeRaidVolume, 1, 0, page::kFormVolumeByHandle | t.devHandle, vol1,
                     sizeof vol1) == kQvsOk) {
            identity.sasAddress = wire::Get64(vol1, page::vol1::kWwid);
        }
    }
    return status;
}

QvsLib2Status FillScsiIdentity(const IdentityTarget& t, DeviceIdentity& identity, uint32_t* peripheralType,
                               bool capacityForAnyType) {
    uint8_t buffer[kInquirySize];
    if (capacityForAnyType) {
        const QvsLib2Status status = ReadCapacity(t, identity);
        if (status != kQvsOk) return status;
    }
    QvsLib2Status status = Inquiry(t, 0, false, buffer);
    if (status != kQvsOk) {
        // On a flash-accelerator adapter found with the flash family, a failed INQUIRY answers
        // kQvsOk with the identity only partly filled.
        const bool tolerated = (g_library->discoveryFlags & kDiscoverFlashFamily) && t.adapter->flashAccelerator;
        return tolerated ? kQvsOk : status;
    }
    PalMemCpy(identity.inquiry, buffer, sizeof identity.inquiry);
    // Peripheral device type, the low five bits of byte 0.
    const uint32_t type = buffer[0] & 0x1F;
    if (peripheralType != nullptr) *peripheralType = type;

    status = Inquiry(t, kVpdUnitSerial, true, buffer);
    if (status != kQvsOk) return status;
    ParseUnitSerial(buffer, identity);

    // Identifier and capacity are read only for disk and zoned types, unless capacityForAnyType
    // already read capacity above.
    if (capacityForAnyType || type == kPeripheralDisk || type == kPeripheralZoned) {
        status = ReadIdentifier(t, identity, buffer);
        if (status != kQvsOk) return status;
        if (!capacityForAnyType) {
            status = ReadCapacity(t, identity);
            if (status != kQvsOk) return status;
        }
    }
    // Rotation is read last and its status is the result.
    return ReadRotation(t, identity, buffer);
}

void FillPowerFields(const IdentityTarget& t, DeviceIdentity& identity, const uint8_t* knownDev0) {
    const uint32_t* key = &t.adapter->id.key;
    uint8_t dev0[page::sasdev0::kSize] = {};
    // A device page 0 already read by FillSasLocation is reused instead of read again.
    if (knownDev0 != nullptr) {
        PalMemCpy(dev0, knownDev0, sizeof dev0);
    } else if (ReadPage(key, page::kTypeExtended, 0, page::kExtSasDevice, page::kFormDeviceByHandle | t.devHandle,
                        dev0, sizeof dev0) != kQvsOk) {
        return;
    }
    uint8_t phy0[32] = {};
    const uint8_t phy = wire::Get8(dev0, page::sasdev0::kPhyNumber);
    if (ReadPage(key, page::kTypeExtended, 0, page::kExtSasPhy, phy, phy0, sizeof phy0) == kQvsOk) {
        const uint32_t condition = wire::Get32(phy0, page::sasphy0::kPhyInfo) & page::sasphy0::kPowerConditionMask;
        // The masked power condition is shifted down by 27 bits.
        identity.phyPowerCondition = condition >> 27;
    }
    uint8_t* io5 = nullptr;
    // IO Unit page 5 is only probed for presence and freed unread; every outcome but
    // kQvsConfigNoSuchPage, a failure included, counts as present.
    const QvsLib2Status power = ReadPageAlloc(key, page::kTypeExtended, 5, page::kExtSasIoUnit, 0, &io5, nullptr,
                                              kPageModeNvram);
    PalFree(io5);
    if (power == kQvsConfigNoSuchPage) return;
    identity.powerPagePresent = 1;
    // The slumber and partial flags come from device page 0.
    const uint16_t flags = wire::Get16(dev0, page::sasdev0::kFlags);
    identity.slumberCapable = (flags & page::sasdev0::kFlagSlumberCapable) ? 1 : 0;
    identity.partialCapable = (flags & page::sasdev0::kFlagPartialCapable) ? 1 : 0;
}
