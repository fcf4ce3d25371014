/*
 * Holds the table of configuration pages the emulated firmware answers for, and the helpers that
 * lay out a page header. A lookup matches type, number and extended type. Each entry either names
 * a builder that derives the page from adapter state or leaves it null for a stored settings page,
 * and it carries an optional host writer and an IR-only flag. Builders start from StandardPage or
 * ExtendedPage and then fill fields at fixed offsets, so the length fields are set from the size
 * given up front.
 */
#include "emu/pages/page_table.h"

#include "emu/layouts/firmware_status.h"
#include "emu/layouts/page_layouts.h"
#include "emu/pages/page_builders.h"

namespace emu {

namespace {

constexpr uint8_t kX = kExtendedPageType;
namespace H = layout::header;

// Only the log page 0 entry accepts host writes. Entries whose last field is true are left out of
// initiator-only firmware.
const PageHandler kPages[] = {
    {{0x00, 1, 0}, nullptr, nullptr, false},                     // IO unit 1: IR disable flag
    {{0x00, 7, 0}, BuildIoUnitPage7, nullptr, false},            // IO unit 7: PCIe link, temperature
    {{0x01, 1, 0}, nullptr, nullptr, false},                     // IOC 1: PCI slot
    {{0x01, 6, 0}, nullptr, nullptr, false},                     // IOC 6: RAID capabilities and limits
    {{0x02, 2, 0}, nullptr, nullptr, false},                     // BIOS 2: boot devices
    {{0x08, 0, 0}, BuildRaidVolumePage0, nullptr, true},
    {{0x08, 1, 0}, BuildRaidVolumePage1, nullptr, true},
    {{0x09, 0, 0}, nullptr, nullptr, false},                     // manufacturing 0: chip and board
    {{0x09, 4, 0}, nullptr, nullptr, false},
    {{0x09, 10, 0}, nullptr, nullptr, false},
    {{0x0A, 0, 0}, BuildRaidPhysDiskPage0, nullptr, true},
    {{0x0A, 1, 0}, BuildRaidPhysDiskPage1, nullptr, true},
    {{kX, 0, 0x10}, BuildSasIoUnitPage0, nullptr, false},
    {{kX, 5, 0x10}, nullptr, nullptr, false},                    // SAS IO unit 5: power management
    {{kX, 0, 0x11}, BuildSasExpanderPage0, nullptr, false},
    {{kX, 1, 0x11}, BuildSasExpanderPage1, nullptr, false},
    {{kX, 0, 0x12}, BuildSasDevicePage0, nullptr, false},
    {{kX, 1, 0x12}, BuildSasDevicePage1, nullptr, false},
    {{kX, 0, 0x13}, BuildSasPhyPage0, nullptr, false},
    {{kX, 1, 0x13}, BuildSasPhyPage1, nullptr, false},
    {{kX, 0, 0x14}, BuildLogPage0, WriteLogPage0, false},
    {{kX, 0, 0x15}, BuildSasEnclosurePage0, nullptr, false},
    {{kX, 0, 0x16}, BuildRaidConfigPage0, nullptr, true},
};

}  // namespace

// This is a linear scan in which the first exact match wins. A standard page only matches when the
// requested extType is 0, as it is in every standard entry here.
const PageHandler* FindPageHandler(const PageId& id) {
    for (const auto& p : kPages)
        if (p.id.type == id.type && p.id.number == id.number && p.id.extType == id.extType) return &p;
    return nullptr;
}

// For a standard type the extended type is ignored. For 0x0F only extType has to match, so (0x0F,
// 0x14) is known and (0x0F, 0x17) is not.
bool KnownPageType(uint8_t type, uint8_t extType) {
    for (const auto& p : kPages)
        if (p.id.type == type && (type != kExtendedPageType || p.id.extType == extType)) return true;
    return false;
}

Bytes StandardPage(uint8_t type, uint8_t number, uint8_t version, size_t length) {
    Bytes p(length, 0);
    Put8(p, H::kVersion, version);
    Put8(p, H::kNumber, number);
    Put8(p, H::kType, type);
    SealPage(p);
    return p;
}

Bytes ExtendedPage(uint8_t extType, uint8_t number, uint8_t version, size_t length) {
    Bytes p(length, 0);
    Put8(p, H::kVersion, version);
    Put8(p, H::kNumber, number);
    Put8(p, H::kType, kExtendedPageType);
    Put8(p, H::kExtType, extType);
    SealPage(p);
    return p;
}

void SealPage(Bytes& p) {
    // Pads with zeros to a multiple of 4, so a 37-byte image becomes 40 bytes, which is a length
    // of 10 words.
    p.resize((p.size() + 3) & ~size_t{3}, 0);
    // Only the low nibble of the type byte is compared, so extended pages are recognised whatever
    // the high bits hold. Extended pages carry a 16-bit word count at their own offset; standard
    // pages carry an 8-bit one.
    if ((Get8(p, H::kType) & 0x0F) == kExtendedPageType) Put16(p, H::kExtLengthWords, static_cast<uint16_t>(p.size() / 4));
    else Put8(p, H::kLengthWords, static_cast<uint8_t>(p.size() / 4));
}

PageResult NoSuchPage() { return PageResult{ioc_status::kConfigInvalidPage, {}}; }

}  // namespace emu
