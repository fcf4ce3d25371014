/*
 * Builds and describes the adapter's stored configuration pages. A fixed table gives each page's
 * id, header version, length, header attribute and up to two byte ranges a host write may change.
 * FindStoredPageSpec looks entries up, and MergeWritable applies a host image through those
 * ranges. BuildStoredPages first validates the topology's settings object. It then starts each
 * page from a header-only blank image and fills fields from settings, or from defaults that depend
 * on whether the adapter runs IR firmware. Finally it stores each page in the adapter's page map,
 * with current and NVRAM copies equal to the configured image.
 */
#include "emu/pages/stored_pages.h"

#include <set>

#include "emu/layouts/page_layouts.h"
#include "emu/model/topology_values.h"
#include "emu/pages/page_table.h"

namespace emu {

using nlohmann::json;

namespace {

// Attribute values OR'd into the header type byte by BlankPage; entries with attribute 0 leave the
// type byte as the bare page type.
constexpr uint8_t kPersistent = 0x20;
constexpr uint8_t kPersistentReadOnly = 0x30;
// Entries whose type equals kX get the extended header form in BlankPage, with a 16-bit length and
// an extended type byte.
constexpr uint8_t kX = kExtendedPageType;

namespace H = layout::header;
// Header sizes where the writable ranges begin: the standard size for ordinary pages, the extended
// size for the extended page.
constexpr size_t kStd = H::kStandardSize;
constexpr size_t kExt = H::kExtendedSize;

// Writable ranges start after the header: the host never rewrites it.
const StoredPageSpec kStoredPages[] = {
    {{0x00, 1, 0}, 3, layout::io_unit1::kSize, 0, {{kStd, layout::io_unit1::kSize}, {0, 0}}},
    // coalescing settings; the slot byte is read-only
    {{0x01, 1, 0}, 3, layout::ioc1::kSize, 0, {{kStd, layout::ioc1::kCoalescingEnd}, {0, 0}}},
    {{0x01, 6, 0}, 5, layout::ioc6::kSize, 0, {{0, 0}, {0, 0}}},
    {{0x02, 2, 0}, 4, layout::bios2::kSize, 0, {{kStd, layout::bios2::kSize}, {0, 0}}},
    {{0x09, 0, 0}, 0, layout::manufacturing0::kSize, kPersistentReadOnly, {{0, 0}, {0, 0}}},
    {{0x09, 4, 0}, 5, layout::manufacturing4::kSize, kPersistent, {{kStd, layout::manufacturing4::kSize}, {0, 0}}},
    {{0x09, 10, 0}, 1, layout::manufacturing10::kSize, kPersistent, {{kStd, layout::manufacturing10::kSize}, {0, 0}}},
    {{kX, 5, 0x10}, 1, layout::sas_io_unit5::kSize, 0, {{kExt, layout::sas_io_unit5::kSize}, {0, 0}}},
};

// Returns the fallback when the member is absent, without checking it against max. A present
// member goes through JsonUnsigned with the bound and a dotted path such as "settings.ioUnitFlags"
// for its error message.
uint64_t Setting(const json& s, const char* name, uint64_t fallback, uint64_t max, const std::string& path) {
    auto it = s.find(name);
    return it == s.end() ? fallback : JsonUnsigned(*it, path + "." + name, max);
}

// Returns a zero-filled image of the spec's full length with only the header set. Lengths are
// stored in 4-byte words, so a 40-byte page records 10; the extended form keeps 16 bits of that
// count, the standard form 8.
Bytes BlankPage(const StoredPageSpec& stored) {
    Bytes p(stored.length, 0);
    Put8(p, H::kVersion, stored.version);
    Put8(p, H::kNumber, stored.id.number);
    Put8(p, H::kType, static_cast<uint8_t>(stored.id.type | stored.attribute));
    if (stored.id.type == kX) {
        Put16(p, H::kExtLengthWords, static_cast<uint16_t>(stored.length / 4));
        Put8(p, H::kExtType, stored.id.extType);
    } else {
        Put8(p, H::kLengthWords, static_cast<uint8_t>(stored.length / 4));
    }
    return p;
}

namespace B = layout::bios2;

// Fills one boot-device slot of the BIOS page; an absent member leaves the slot as BlankPage left
// it. Exactly one form is written, chosen in the order volume, WWID, enclosure, so an object
// naming both "volume" and "wwid" uses the volume. An object with only "slot" is refused.
void PutBootDevice(const Adapter& a, const json& s, const char* name, Bytes& page, size_t formAt, size_t areaAt,
                const std::string& path) {
    auto it = s.find(name);
    if (it == s.end()) return;
    std::string where = path + "." + name;
    if (!it->is_object()) throw TopologyError(where + ": expected an object");
    // The key check runs before any value is read, so a misspelt key fails even when a valid form
    // is also present.
    for (auto f = it->begin(); f != it->end(); ++f)
        if (f.key() != "volume" && f.key() != "wwid" && f.key() != "enclosure" && f.key() != "slot")
            throw TopologyError(where + ": unknown field \"" + f.key() + "\"");
    // A volume is given by handle but recorded by its WWID, so the page holds the same bytes as if
    // that WWID were given directly.
    if (it->contains("volume")) {
        auto handle = static_cast<uint16_t>(JsonUnsigned((*it)["volume"], where + ".volume", 0xFFFF));
        const Volume* v = FindVolume(a, handle);
        if (!v) throw TopologyError(where + ".volume: no volume with handle " + std::to_string(handle));
        Put8(page, formAt, B::kFormWwid);
        Put64(page, areaAt + B::kAreaWwid, v->wwid);
    } else if (it->contains("wwid")) {
        Put8(page, formAt, B::kFormWwid);
        Put64(page, areaAt + B::kAreaWwid, JsonUnsigned((*it)["wwid"], where + ".wwid", UINT64_MAX));
    } else if (it->contains("enclosure")) {
        // An enclosure handle resolves to the enclosure's logical ID; a missing "slot" defaults to
        // slot 0.
        auto handle = static_cast<uint16_t>(JsonUnsigned((*it)["enclosure"], where + ".enclosure", 0xFFFF));
        const Enclosure* e = FindEnclosure(a, handle);
        if (!e) throw TopologyError(where + ".enclosure: no enclosure with handle " + std::to_string(handle));
        Put8(page, formAt, B::kFormEnclosureSlot);
        Put64(page, areaAt + B::kAreaEnclosureId, e->logicalId);
        Put16(page, areaAt + B::kAreaSlot, static_cast<uint16_t>(JsonUnsigned(it->value("slot", json(0)), where + ".slot", 0xFFFF)));
    } else {
        throw TopologyError(where + ": give \"volume\", \"wwid\" or \"enclosure\" and \"slot\"");
    }
}

// Every top-level settings key BuildStoredPages accepts; the keys inside iocPage6 are checked
// separately in BuildStoredPages.
const std::set<std::string> kSettingNames = {
    "ioUnitFlags",    "iocPage6",     "manufacturing4Flags", "raid10Supported", "manufacturing10Flags",
    "bootDevice",     "alternateBootDevice", "sasIoUnitPage5"};

}  // namespace

// Linear search over the table; all three parts of the id must match, and an id not listed gives
// nullptr.
const StoredPageSpec* FindStoredPageSpec(const PageId& id) {
    for (const auto& s : kStoredPages)
        if (s.id.type == id.type && s.id.number == id.number && s.id.extType == id.extType) return &s;
    return nullptr;
}

// Copies each writable range from the host image, clipped to the shorter of the two buffers, so a
// short write changes only the bytes it reaches. The result tells whether the spec has any
// non-empty range, not whether a byte was copied: a write shorter than the header still returns
// true on a page with ranges, and two {0,0} ranges give false.
bool MergeWritable(const StoredPageSpec& stored, Bytes& page, const Bytes& written) {
    bool any = false;
    for (const auto& r : stored.writable) {
        for (size_t i = r.first; i < r.end && i < page.size() && i < written.size(); ++i) page[i] = written[i];
        any = any || r.end > r.first;
    }
    return any;
}

// Every top-level key is checked before anything is stored, so a misspelt key leaves the adapter's
// pages untouched. Each page is then stored under its id, replacing any earlier entry.
void BuildStoredPages(Adapter& a, const json& s, const std::string& path) {
    if (!s.is_object()) throw TopologyError(path + ": expected an object");
    for (auto it = s.begin(); it != s.end(); ++it)
        if (!kSettingNames.count(it.key())) throw TopologyError(path + ": unknown field \"" + it.key() + "\"");

    // Dereferences the table lookup without a check, so every id built below must have an entry in
    // kStoredPages.
    auto make = [&](const PageId& id) -> Bytes { return BlankPage(*FindStoredPageSpec(id)); };
    // Current and NVRAM copies both start as the configured image; the defaults copy can differ,
    // as for the io1 page, whose defaults stay blank while its flags come from settings.
    auto store = [&](const PageId& id, const Bytes& defaults, const Bytes& configured) {
        a.pages[id] = StoredPage{configured, defaults, configured};
    };

    Bytes io1 = make({0x00, 1, 0});
    Put32(io1, layout::io_unit1::kFlags, static_cast<uint32_t>(Setting(s, "ioUnitFlags", 0, 0xFFFFFFFF, path)));
    store({0x00, 1, 0}, make({0x00, 1, 0}), io1);

    Bytes ioc1 = make({0x01, 1, 0});
    // Coalescing flags are zeroed and the PCI slot is copied from the adapter, with no setting
    // involved, so defaults and configured copies are the same image.
    Put32(ioc1, layout::ioc1::kCoalescingFlags, 0x00000000);
    Put8(ioc1, layout::ioc1::kPciSlot, a.pci.slot);
    store({0x01, 1, 0}, ioc1, ioc1);

    // IR firmware reports its RAID levels and limits; initiator firmware none.
    Bytes ioc6 = make({0x01, 6, 0});
    const json none = json::object();
    // An absent iocPage6 reads as an empty object, so every value takes its firmware-dependent
    // default; a present value that is not an object is refused.
    const json& p6 = s.contains("iocPage6") ? s["iocPage6"] : none;
    std::string p6path = path + ".iocPage6";
    if (!p6.is_object()) throw TopologyError(p6path + ": expected an object");
    bool ir = a.irFirmware;
    namespace P6 = layout::ioc6;
    Put32(ioc6, P6::kCapabilities, static_cast<uint32_t>(Setting(p6, "capabilities", ir ? 0x3F : 0, 0xFFFFFFFF, p6path)));
    // Entries are in RAID0, RAID1, RAID1E, RAID10 order and land in consecutive bytes from
    // kMaxDrives and kMinDrives. With IR firmware and no overrides, RAID10 gets max 10 and min 4;
    // initiator firmware writes 0 to all eight.
    const uint8_t maxDefaults[4] = {10, 2, 10, 10}, minDefaults[4] = {2, 2, 3, 4};
    const char* maxNames[4] = {"maxDrivesRaid0", "maxDrivesRaid1", "maxDrivesRaid1E", "maxDrivesRaid10"};
    const char* minNames[4] = {"minDrivesRaid0", "minDrivesRaid1", "minDrivesRaid1E", "minDrivesRaid10"};
    for (int i = 0; i < 4; ++i) {
        Put8(ioc6, P6::kMaxDrives + i, static_cast<uint8_t>(Setting(p6, maxNames[i], ir ? maxDefaults[i] : 0, 255, p6path)));
        Put8(ioc6, P6::kMinDrives + i, static_cast<uint8_t>(Setting(p6, minNames[i], ir ? minDefaults[i] : 0, 255, p6path)));
    }
    Put8(ioc6, P6::kMaxGlobalHotSpares, static_cast<uint8_t>(Setting(p6, "maxGlobalHotSpares", ir ? 2 : 0, 255, p6path)));
    Put8(ioc6, P6::kMaxPhysDisks, static_cast<uint8_t>(Setting(p6, "maxPhysDisks", ir ? 14 : 0, 255, p6path)));
    // The volume limit defaults to the adapter's own maxVolumes; the 255 bound applies only to a
    // value given in settings, not to this fallback.
    Put8(ioc6, P6::kMaxVolumes, static_cast<uint8_t>(Setting(p6, "maxVolumes", ir ? a.maxVolumes : 0, 255, p6path)));
    Put16(ioc6, P6::kMetadataReserveMiB, static_cast<uint16_t>(Setting(p6, "metadataReserveMiB", ir ? 512 : 0, 0xFFFF, p6path)));
    // The unknown-key check runs after the values are read, so an out-of-range known key is
    // reported before a misspelt one.
    for (auto it = p6.begin(); it != p6.end(); ++it) {
        static const std::set<std::string> known = {
            "capabilities",   "maxDrivesRaid0", "maxDrivesRaid1",  "maxDrivesRaid1E",    "maxDrivesRaid10",
            "minDrivesRaid0", "minDrivesRaid1", "minDrivesRaid1E", "minDrivesRaid10",    "maxGlobalHotSpares",
            "maxPhysDisks",   "maxVolumes",     "metadataReserveMiB"};
        if (!known.count(it.key())) throw TopologyError(p6path + ": unknown field \"" + it.key() + "\"");
    }
    store({0x01, 6, 0}, ioc6, ioc6);

    Bytes bios2 = make({0x02, 2, 0});
    // Copied before the boot devices are written, so the defaults copy never holds a boot device
    // while current and NVRAM may.
    Bytes bios2Defaults = bios2;
    PutBootDevice(a, s, "bootDevice", bios2, B::kBootDeviceForm, B::kBootDevice, path);
    PutBootDevice(a, s, "alternateBootDevice", bios2, B::kAltBootDeviceForm, B::kAltBootDevice, path);
    store({0x02, 2, 0}, bios2Defaults, bios2);

    Bytes mfg0 = make({0x09, 0, 0});
    namespace M0 = layout::manufacturing0;
    // Chip and board names come from the adapter; the other text fields are the same for every
    // adapter. Each field has a fixed width and is padded with NUL.
    PutText(mfg0, M0::kChipName, 16, a.chipName, '\0');
    PutText(mfg0, M0::kChipRevision, 8, "B1", '\0');
    PutText(mfg0, M0::kBoardName, 16, a.boardName, '\0');
    PutText(mfg0, M0::kBoardAssembly, 16, "03-25699-01", '\0');
    PutText(mfg0, M0::kBoardTracer, 16, "SV81234567", '\0');
    store({0x09, 0, 0}, mfg0, mfg0);

    Bytes mfg4 = make({0x09, 4, 0});
    Put32(mfg4, layout::manufacturing4::kFlags, static_cast<uint32_t>(Setting(s, "manufacturing4Flags", 0, 0xFFFFFFFF, path)));
    store({0x09, 4, 0}, mfg4, mfg4);

    Bytes mfg10 = make({0x09, 10, 0});
    // With IR firmware, RAID10 support defaults to 1 and the flags to 0x104; otherwise both
    // default to 0.
    Put32(mfg10, layout::manufacturing10::kRaid10Supported, static_cast<uint32_t>(Setting(s, "raid10Supported", ir ? 1 : 0, 0xFFFFFFFF, path)));
    Put32(mfg10, layout::manufacturing10::kFlags, static_cast<uint32_t>(Setting(s, "manufacturing10Flags", ir ? 0x00000104 : 0, 0xFFFFFFFF, path)));
    store({0x09, 10, 0}, mfg10, mfg10);

    // Absent or true builds the page; false leaves the adapter with no entry for this id at all.
    auto p5 = s.find("sasIoUnitPage5");
    if (p5 != s.end() && !p5->is_boolean()) throw TopologyError(path + ".sasIoUnitPage5: expected true or false");
    if (p5 == s.end() || p5->get<bool>()) {
        Bytes io5 = make({kX, 5, 0x10});
        Put8(io5, layout::sas_io_unit5::kPhyCount, a.phyCount);
        store({kX, 5, 0x10}, io5, io5);
    }
}

}  // namespace emu
