/*
 * Provides checks shared by volume and hot-spare creation: reading adapter limits and pages,
 * judging whether a drive may take a RAID role, sizing the metadata reserve and member space,
 * comparing two drives' compatibility results and recording findings in a create-error list. Each
 * page is read by adapter key through ReadPage or ReadPageAlloc. Several helpers fall back to a
 * default when a page cannot be read, such as 512 for block mode, the fixed reserve, or
 * DriveKind::Neither.
 */
#include "lib/raid_checks.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "lib/config_page.h"
#include "platform/pal.h"

namespace {
constexpr uint64_t kFixedMetadataReserve = 0x20000000;  // 512 MB
// Bit of a hot spare's pool field that marks the global pool.
constexpr uint8_t kGlobalPool = 0x01;
}  // namespace

QvsLib2Status ReadRaidLimits(AdapterObject& a, AdapterRaidLimits& limits) {
    // Cleared first so that the counts stay 0 and ioc6Read stays false on any early return.
    PalMemSet(&limits, 0, sizeof limits);
    QvsLib2Status status = ReadPage(&a.id.key, page::kTypeIoc, 6, 0, 0, limits.ioc6, sizeof limits.ioc6);
    if (status != kQvsOk) return status;
    limits.ioc6Read = true;
    uint8_t* config = nullptr;
    uint32_t size = 0;
    status = ReadPageAlloc(&a.id.key, page::kTypeExtended, 0, page::kExtRaidConfig, page::kFormActiveConfig, &config,
                           &size);
    if (status == kQvsConfigNoSuchPage) return kQvsOk;
    if (status != kQvsOk) return status;
    // The counts are read only when the page reaches past the volumes byte; a shorter page leaves
    // them at 0 but is still freed.
    if (size > page::raidcfg0::kNumVolumes) {
        limits.configuredSpares = wire::Get8(config, page::raidcfg0::kNumHotSpares);
        limits.configuredDisks = wire::Get8(config, page::raidcfg0::kNumPhysDisks);
        limits.configuredVolumes = wire::Get8(config, page::raidcfg0::kNumVolumes);
    }
    PalFree(config);
    return kQvsOk;
}

uint32_t Ioc6Byte(const AdapterRaidLimits& limits, uint32_t offset) { return limits.ioc6[offset]; }

QvsLib2Status ReadMfg10(AdapterObject& a, uint32_t* flags, uint32_t* raid10Word) {
    uint8_t mfg10[page::mfg10::kSize] = {};
    const QvsLib2Status status = ReadPage(&a.id.key, page::kTypeManufacturing, 10, 0, 0, mfg10, sizeof mfg10);
    if (status != kQvsOk) return status;
    *flags = wire::Get32(mfg10, page::mfg10::kFlags);
    if (raid10Word != nullptr) *raid10Word = wire::Get32(mfg10, page::mfg10::kRaid10Supported);
    return kQvsOk;
}

uint32_t AdapterBlockMode(AdapterObject& a) {
    uint8_t ioc6[page::ioc6::kSize] = {};
    uint32_t mfgFlags = 0;
    // A failed read of either page gives 512, not an error.
    if (ReadPage(&a.id.key, page::kTypeIoc, 6, 0, 0, ioc6, sizeof ioc6) != kQvsOk) return 512;
    if (ReadMfg10(a, &mfgFlags) != kQvsOk) return 512;
    const bool offered = wire::Get32(ioc6, page::ioc6::kCapabilities) & page::ioc6::kCap4kSectors;
    return (offered && !(mfgFlags & page::mfg10::k4kModeOff)) ? 4096 : 512;
}

// Bus and target keep only their low 8 bits; reason 3, bus 1, target 5 gives 0x03000105.
uint32_t InvalidDriveValue(uint32_t reason, uint32_t bus, uint32_t target) {
    return (reason << 24) | ((bus & 0xFF) << 8) | (target & 0xFF);
}

// The checks run in order and the first that fails gives the reason.
uint32_t UnsuitabilityReason(const DeviceObject& d, uint32_t blockMode) {
    const DeviceIdentity& id = d.info.identity;
    if (d.peripheralType != kPeripheralDisk) return createerr::kReasonNotDisk;
    // Block length is judged only when the identity was filled in: 512 always passes, and 4096
    // passes only in 4K mode.
    if (d.infoFilled && id.blockLength != 512) {
        if (id.blockLength != 4096) return createerr::kReasonBlockSize;
        if (blockMode != 4096) return createerr::kReason4kNotAllowed;
    }
    if (d.lun != 0) return createerr::kReasonLunNotZero;
    // Bit 7 of INQUIRY byte 1 is the SCSI removable-medium bit.
    if (id.inquiry[1] & 0x80) return createerr::kReasonRemovable;
    return 0;
}

// Every family reserves room for its metadata on each member, so the same
// rule serves adapters of every family.
uint64_t MetadataReserve(AdapterObject& a) {
    // The fixed reserve stands unless manufacturing page 4 sets its flag and IOC page 6 can be
    // read; then the page's megabyte count is shifted left by 20, so 256 gives 268435456 bytes.
    uint64_t reserve = kFixedMetadataReserve;
    uint8_t mfg4[page::mfg4::kSize] = {};
    if (ReadPage(&a.id.key, page::kTypeManufacturing, 4, 0, 0, mfg4, sizeof mfg4) == kQvsOk &&
        (wire::Get32(mfg4, page::mfg4::kFlags) & page::mfg4::kFlagUseIocMetadataReserve)) {
        uint8_t ioc6[page::ioc6::kSize] = {};
        if (ReadPage(&a.id.key, page::kTypeIoc, 6, 0, 0, ioc6, sizeof ioc6) == kQvsOk) {
            reserve = static_cast<uint64_t>(wire::Get16(ioc6, page::ioc6::kMetadataReserveMb)) << 20;
        }
    }
    return reserve;
}

uint64_t UsableSize(const DeviceIdentity& identity, uint64_t reserve) {
    return identity.capacity > reserve ? identity.capacity - reserve : 0;
}

uint64_t MemberSpace(const DeviceIdentity& identity, uint64_t reserve) {
    constexpr uint64_t kMiB = 1ull << 20;
    // Example: 512-byte blocks with lastLba 2099 give 1075200 bytes, which round down to 1048576
    // before the reserve is taken off.
    const uint64_t whole = (identity.lastLba + 1) * identity.blockLength / kMiB * kMiB;
    return whole > reserve ? whole - reserve : 0;
}

DriveKind KindOfDevice(AdapterObject& a, uint16_t devHandle, bool* pageRead) {
    uint8_t dev0[page::sasdev0::kSize] = {};
    const bool read = ReadPage(&a.id.key, page::kTypeExtended, 0, page::kExtSasDevice,
                               page::kFormDeviceByHandle | devHandle, dev0, sizeof dev0) == kQvsOk;
    if (pageRead != nullptr) *pageRead = read;
    if (!read) return DriveKind::Neither;
    const uint32_t info = wire::Get32(dev0, page::sasdev0::kDeviceInfo);
    // An SSP target counts as SAS even when it also sets a SATA or STP bit.
    if (info & page::sasdev0::kInfoSspTarget) return DriveKind::Sas;
    if (info & (page::sasdev0::kInfoSataDevice | page::sasdev0::kInfoStpTarget)) return DriveKind::Sata;
    return DriveKind::Neither;
}

uint32_t MixBits(const CompatibilityResult& x, const CompatibilityResult& y, uint32_t blockMode, bool piBitsApply) {
    uint32_t bits = 0;
    if ((x.genericAttributes & kCompatProtocolMask) != (y.genericAttributes & kCompatProtocolMask)) {
        bits |= createerr::kMixSasSata;
    }
    if ((x.genericAttributes & kCompatMediumMask) != (y.genericAttributes & kCompatMediumMask)) {
        bits |= createerr::kMixMedium;
    }
    if (blockMode == 4096 && ((x.genericAttributes ^ y.genericAttributes) & kCompat4kSectors)) {
        bits |= createerr::kMixSectorSize;
    }
    if (piBitsApply) {
        // A difference in PI capability takes precedence, so PI-enabled is reported only when both
        // drives agree on capability.
        if ((x.protectionAttributes ^ y.protectionAttributes) & kCompatPiCapable) {
            bits |= createerr::kMixPiCapable;
        } else if ((x.protectionAttributes ^ y.protectionAttributes) & kCompatPiEnabled) {
            bits |= createerr::kMixPiEnabled;
        }
    }
    return bits;
}

bool IsMirroredType(uint32_t type) {
    return type == page::vol0::kTypeRaid1 || type == page::vol0::kTypeRaid1E || type == page::vol0::kTypeRaid10;
}

uint32_t GlobalHotSpareCount(const AdapterObject& a) {
    uint32_t n = 0;
    for (const PhysDiskObject* p = a.hotSpares; p != nullptr; p = p->next) {
        if (p->info.raid.hotSparePool & kGlobalPool) ++n;
    }
    return n;
}

// A successful append also returns kQvsChecksFailed, so the caller's result marks the check as
// failed whether or not a list was given.
QvsLib2Status AppendCreateError(CreateErrorList* list, uint32_t code, uint64_t value) {
    if (list == nullptr) return kQvsChecksFailed;
    if (list->listBytes < sizeof(CreateErrorList)) return kQvsBufferTooSmall;
    if (list->count >= kCreateErrorListMaxEntries) return kQvsErrorListFull;
    list->entries[list->count].code = code;
    list->entries[list->count].value = value;
    ++list->count;
    return kQvsChecksFailed;
}

uint64_t RoundedMaximumMb(uint64_t bytes) {
    constexpr uint64_t kGigabyte = 1000000000ull;
    // Sizes of a gigabyte or more are cut to whole decimal gigabytes, then to MiB; 2500000000
    // bytes gives 1907.
    if (bytes >= kGigabyte) return ((bytes / kGigabyte) * kGigabyte) >> 20;
    const uint64_t m = bytes >> 20;
    // Example: m = 500 gives r = 512 and t = 510; since 500 < 510, down = 384 and t = 380, and 378
    // is returned.
    const uint64_t r = (m + 128) & ~127ull;
    uint64_t t = r - r % 10;
    if (m < t) {
        const uint64_t down = m & ~127ull;
        t = down - down % 10;
    }
    return t >= 2 ? t - 2 : 0;
}
