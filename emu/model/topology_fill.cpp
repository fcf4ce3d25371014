/*
 * Completes a parsed topology and then validates it. FillAdapterDefaults derives every address,
 * identifier, serial and INQUIRY string that the document left zero or empty, calling
 * FillDeviceDefaults for each device. It then sorts the lists into the handle and number order
 * that the lookups and the model's invariants expect. CheckModel must run after that sort, because
 * several of its duplicate checks compare only neighbouring entries. CheckModel walks each
 * adapter, with expanders, devices, missing-drive disks and volumes drawing from one handle space,
 * and ends by calling CheckOsView on the whole model.
 */
#include "emu/model/topology_fill.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "emu/model/os_view_check.h"
#include "emu/model/topology_values.h"

namespace emu {

namespace {

constexpr uint64_t kControllerSasBase = 0x50AF0C1000000000ULL;  // NAA 5, locally administered OUI
constexpr uint64_t kDriveWwnBase = 0x50A3D17000000000ULL;

// Each number is cut to its low 16 bits and printed as four upper-case hex digits. With prefix
// "X", a = 1 and b = 5 this gives "X00010005".
std::string HexSerial(const char* prefix, uint32_t a, uint32_t b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%04X%04X", prefix, a & 0xFFFF, b & 0xFFFF);
    return buf;
}

// Drive names carry the capacity in decimal gigabytes, as drive makers
// count it, and for a spinning drive its speed: "KH1200-10K".
std::string CapacityName(const Device& d) {
    // Computed in double so that blocks times block size cannot overflow, then truncated:
    // 1953525168 blocks of 512 bytes are 1000204886016 bytes, named "1000".
    const double bytes = static_cast<double>(d.blocks) * d.blockSize;
    return std::to_string(static_cast<unsigned long long>(bytes / 1e9));
}

// Integer division: 7200 gives "7K", 10000 gives "10K" and 5400 gives "5K".
std::string SpeedName(const Device& d) { return std::to_string(d.rotationRate / 1000) + "K"; }

}  // namespace

void FillDeviceDefaults(const Adapter& a, Device& d) {
    // Packs the IOC number from bit 20, the bus from bit 12 and the handle below them: IOC 1, bus
    // 2, handle 5 gives 0x102005.
    uint64_t unique = (static_cast<uint64_t>(a.iocNumber) << 20) | (static_cast<uint64_t>(a.pci.bus) << 12) | d.handle;
    // Addresses step by 4 per device, so the device name at +3 and an enclosure processor's wwn at
    // +1 stay inside that device's block of four.
    if (!d.sasAddress) d.sasAddress = kControllerSasBase + 0x1000000ULL + unique * 4;
    if (!d.deviceName) d.deviceName = d.sasAddress + 3;
    if (d.enclosureProcessor) {
        if (d.vendor.empty()) d.vendor = "QVS";
        if (d.product.empty()) d.product = "Bay Controller";
        if (d.revision.empty()) d.revision = "0204";
        if (d.serial.empty()) d.serial = HexSerial("QVSEP", a.iocNumber, d.handle);
        if (!d.wwn) d.wwn = d.sasAddress + 1;
        // A processor's capacity is forced to zero whatever the document said, and none of the
        // drive defaults below apply.
        d.blocks = 0;
        return;
    }
    // This overrides any given rate, so an SSD always reports as non-rotating (1) and its product
    // name never uses SpeedName.
    if (d.medium == Medium::Ssd) d.rotationRate = 1;
    // Drive world-wide names step by 8 from their own base, apart from the SAS addresses.
    if (!d.wwn) d.wwn = kDriveWwnBase + unique * 8;
    // The serial prefix tells SATA drives from SAS drives. The digits come from the IOC number and
    // the handle.
    if (d.serial.empty()) d.serial = HexSerial(d.protocol == Protocol::Sata ? "OS" : "KS", a.iocNumber, d.handle);
    if (d.protocol == Protocol::Sata) {
        if (d.ataModel.empty())
            d.ataModel = (d.medium == Medium::Ssd ? "ORVELLA OS-9 SSD " : "ORVELLA OH-7 ") + CapacityName(d);
        if (d.ataFirmware.empty()) d.ataFirmware = "OV12";
        if (d.vendor.empty()) d.vendor = "ATA";
        // The INQUIRY product is the first 16 characters of the IDENTIFY model; substr copes with
        // a shorter model.
        if (d.product.empty()) d.product = d.ataModel.substr(0, 16);
        // The revision is the last four firmware characters, so "ABCDEF12" gives "EF12". Four
        // characters or fewer are used whole.
        if (d.revision.empty())
            d.revision = d.ataFirmware.size() > 4 ? d.ataFirmware.substr(d.ataFirmware.size() - 4) : d.ataFirmware;
    } else {
        if (d.vendor.empty()) d.vendor = "KESTRAN";
        if (d.product.empty())
            d.product = d.medium == Medium::Ssd ? "KX" + CapacityName(d) + "-SSD" : "KH" + CapacityName(d) + "-" + SpeedName(d);
        if (d.revision.empty()) d.revision = "K204";
    }
}

namespace {

template <typename T>
void SortByHandle(std::vector<T>& v) {
    // stable_sort keeps entries with equal handles in document order. Duplicates therefore end up
    // side by side for CheckModel's neighbour checks.
    std::stable_sort(v.begin(), v.end(), [](const T& x, const T& y) { return x.handle < y.handle; });
}

[[noreturn]] void Fail(const std::string& msg) { throw TopologyError(msg); }

}  // namespace

bool IsControlNode(const std::string& path) {
    // Only these four fixed paths are accepted; CheckModel rejects any other node.
    return path == "/dev/qvs2ctl_wd" || path == "/dev/qvs2ctl" || path == "/dev/kovrictl" || path == "/dev/qvs3ctl";
}

uint64_t CoercedMaxLba(const Device& d) {
    // The firmware rounds a member down to a 1 MiB boundary so that drives of
    // slightly different sizes can replace each other.
    uint64_t perMiB = d.blockSize ? (1024ULL * 1024ULL) / d.blockSize : 0;
    // A block size above 1 MiB gives perMiB 0. That case, and a drive smaller than 1 MiB, both
    // fall back to the last block. Zero blocks give 0.
    if (perMiB == 0 || d.blocks < perMiB) return d.blocks ? d.blocks - 1 : 0;
    // With 512-byte blocks, perMiB is 2048, so 5000 blocks give (5000/2048)*2048-1 = 4095.
    return (d.blocks / perMiB) * perMiB - 1;
}

void FillAdapterDefaults(Adapter& a, const std::string& path) {
    (void)path;
    // The IOC number plus one sits from bit 16 and the bus from bit 8, so IOC 0 on bus 0 still
    // differs from the base. This must come before the enclosures, which may copy it.
    if (!a.sasAddress) a.sasAddress = kControllerSasBase + ((static_cast<uint64_t>(a.iocNumber) + 1) << 16) + (a.pci.bus << 8);
    if (a.chipName.empty()) a.chipName = "QVC3216";
    // The board name and the product ID below both follow the firmware kind.
    if (a.boardName.empty()) a.boardName = a.irFirmware ? "QVS-9316-16i" : "QVS-9308-8e";
    if (a.driverVersion.empty()) a.driverVersion = "43.100.00.00";
    if (!a.firmwareVersion) a.firmwareVersion = 0x11000100;
    if (!a.productId) a.productId = a.irFirmware ? 0x2204 : 0x2104;
    for (auto& d : a.devices) FillDeviceDefaults(a, d);
    for (auto& e : a.expanders)
        if (!e.sasAddress) e.sasAddress = kControllerSasBase + 0x800000ULL + (static_cast<uint64_t>(a.iocNumber) << 12) + e.handle * 0x40ULL + 0x3F;
    for (auto& e : a.enclosures)
        if (!e.logicalId) e.logicalId = e.handle == 1 ? a.sasAddress : kControllerSasBase + 0x400000ULL + e.handle;
    for (auto& v : a.volumes) {
        // ORs fixed high bits with the IOC number from bit 16 and the handle: IOC 1 with handle 3
        // ends in 0x10003.
        if (!v.wwid) v.wwid = 0x6A0F0C1000000000ULL | (static_cast<uint64_t>(a.iocNumber) << 16) | v.handle;
        if (v.guid.empty()) {
            // A generated GUID holds the wwid at offset 0, the marker at 8 and the handle at 12.
            // The rest stays zero.
            v.guid.assign(24, 0);
            Put64(v.guid, 0, v.wwid);
            Put32(v.guid, 8, 0x51564753);  // marks the volume as created by this firmware
            Put16(v.guid, 12, v.handle);
        }
        // This also applies to GUIDs from the document: shorter ones are zero-padded and longer
        // ones are cut to 24 bytes.
        v.guid.resize(24, 0);
        // Zero means the document gave no value, so the member count as written is used.
        if (!v.supportedPhysDisks) v.supportedPhysDisks = static_cast<uint8_t>(v.members.size());
    }
    // Sorting comes after all filling. The handle-order and number-order lists the model promises,
    // and CheckModel's neighbour checks, depend on it.
    SortByHandle(a.devices);
    SortByHandle(a.expanders);
    SortByHandle(a.enclosures);
    SortByHandle(a.volumes);
    std::stable_sort(a.physDisks.begin(), a.physDisks.end(),
                     [](const PhysDisk& x, const PhysDisk& y) { return x.number < y.number; });
}

void CheckModel(const Model& model) {
    // IOC numbers need only be unique per control node, so the key is the (node, IOC number) pair.
    std::set<std::pair<std::string, uint8_t>> adapters;
    for (size_t ai = 0; ai < model.adapters.size(); ++ai) {
        const Adapter& a = model.adapters[ai];
        std::string at = "adapters[" + std::to_string(ai) + "]";
        if (!IsControlNode(a.node))
            Fail(at + ".node: \"" + a.node + "\" is not a control node (/dev/qvs2ctl_wd, /dev/qvs2ctl, /dev/kovrictl, /dev/qvs3ctl)");
        if (!adapters.insert({a.node, a.iocNumber}).second)
            Fail(at + ": IOC number " + std::to_string(a.iocNumber) + " is used twice on " + a.node);
        if (a.phyCount == 0 || a.phyCount > 64) Fail(at + ".phys: must be 1 to 64");
        // One handle space per adapter, shared by expanders, devices, missing-drive disks and
        // volumes. Enclosures keep their own space.
        std::set<uint16_t> handles;
        auto claim = [&](uint16_t h, const std::string& what) {
            if (h == 0 || h == 0xFFFF) Fail(what + ": handle must be 1 to 0xFFFE");
            if (!handles.insert(h).second) Fail(what + ": handle " + std::to_string(h) + " is used twice");
        };
        // Expanders claim their handles first, so a later device reusing an expander's handle is
        // the one reported.
        for (size_t i = 0; i < a.expanders.size(); ++i)
            claim(a.expanders[i].handle, at + ".expanders[" + std::to_string(i) + "]");
        // Every request finds a drive's port by climbing its expanders to
        // the IOC: a parent that is no expander would leave it nowhere, and
        // a loop of parents would have it climb forever.
        for (size_t i = 0; i < a.expanders.size(); ++i) {
            const Expander& own = a.expanders[i];
            if (own.parentHandle != 0 && FindExpander(a, own.parentHandle) == nullptr)
                Fail(at + ".expanders[" + std::to_string(i) + "].parent: expander " + std::to_string(own.handle) +
                     " hangs from handle " + std::to_string(own.parentHandle) + ", which is " +
                     (FindDevice(a, own.parentHandle) != nullptr ? "a device" : "no expander") +
                     " (the chain must end at the IO unit, parent 0)");
        }
        for (size_t i = 0; i < a.expanders.size(); ++i) {
            const Expander* e = &a.expanders[i];
            // The walk takes at most as many parent steps as there are expanders. With A under B
            // and B under A, it goes from A to B, back to A, and fails when steps reaches 2.
            for (size_t steps = 0; e != nullptr && e->parentHandle != 0; ++steps) {
                if (steps == a.expanders.size())
                    Fail(at + ".expanders[" + std::to_string(i) + "].parent: expander " +
                         std::to_string(a.expanders[i].handle) + " is its own ancestor (the parents form a loop)");
                e = FindExpander(a, e->parentHandle);
            }
        }
        for (size_t i = 0; i < a.devices.size(); ++i) {
            const Device& d = a.devices[i];
            std::string where = at + ".devices[" + std::to_string(i) + "]";
            claim(d.handle, where);
            // A device hangs either from an expander or, with parent 0, from the IOC.
            if (d.parentHandle && !FindExpander(a, d.parentHandle))
                Fail(where + ".parent: no expander with handle " + std::to_string(d.parentHandle));
            if (d.enclosureHandle) {
                const Enclosure* e = FindEnclosure(a, d.enclosureHandle);
                if (!e) Fail(where + ".enclosure: no enclosure with handle " + std::to_string(d.enclosureHandle));
                // The slot must lie from firstSlot to firstSlot+slotCount-1: first slot 4 with 8
                // slots allows 4 to 11. Enclosure processors are exempt.
                if (!d.enclosureProcessor && (d.slot < e->firstSlot || d.slot >= e->firstSlot + e->slotCount))
                    Fail(where + ".slot: " + std::to_string(d.slot) + " is outside its enclosure");
            }
            if (!d.enclosureProcessor) {
                if (d.blocks == 0) Fail(where + ".blocks: a drive needs a capacity");
                // The block size must be 256 to 65536 bytes and a multiple of 4, so 520 passes and
                // 510 fails.
                if (d.blockSize < 256 || d.blockSize > 65536 || d.blockSize % 4)
                    Fail(where + ".blockSize: " + std::to_string(d.blockSize) + " is not a block size");
            }
            if (d.designator != "NAA" && d.designator != "EUI64" && d.designator != "T10")
                Fail(where + ".designator: must be NAA, EUI64 or T10");
            // These caps match the field widths noted on Device.
            if (d.vendor.size() > 8 || d.product.size() > 16 || d.revision.size() > 4 || d.serial.size() > 20)
                Fail(where + ": vendor/product/revision/serial longer than 8/16/4/20 characters");
            if (d.ataModel.size() > 40 || d.ataFirmware.size() > 8 || d.unitSerial.size() > 128 ||
                d.fruPartNumber.size() > 12)
                Fail(where + ": ataModel/ataFirmware/unitSerial/fruPartNumber too long");
        }
        for (size_t i = 0; i < a.enclosures.size(); ++i) {
            const Enclosure& e = a.enclosures[i];
            std::string where = at + ".enclosures[" + std::to_string(i) + "]";
            if (e.handle == 0 || e.handle == 0xFFFF) Fail(where + ": handle must be 1 to 0xFFFE");
            // This neighbour comparison finds duplicates only because the enclosures were sorted
            // by handle.
            if (i && a.enclosures[i - 1].handle == e.handle) Fail(where + ": handle is used twice");
            if (e.sepHandle) {
                const Device* sep = FindDevice(a, e.sepHandle);
                if (!sep || !sep->enclosureProcessor) Fail(where + ".sep: not an enclosure processor");
            }
        }
        // Without IR firmware, any volume or physical disk fails.
        if (!a.irFirmware && (!a.volumes.empty() || !a.physDisks.empty()))
            Fail(at + ": volumes and physical disks need IR firmware (irFirmware true)");
        // Collects physical disk numbers across all of the adapter's volumes, so a disk listed
        // twice fails, whether within one volume or in two.
        std::set<uint8_t> members;
        for (size_t i = 0; i < a.physDisks.size(); ++i) {
            const PhysDisk& pd = a.physDisks[i];
            std::string where = at + ".physDisks[" + std::to_string(i) + "]";
            if (pd.missingDrive) {
                // The drive is gone but the disk keeps its handle: no other device may take it.
                claim(pd.handle, where);
                if (pd.missingDrive->handle != pd.handle) Fail(where + ".missingDrive.handle: not the disk's handle");
            }
            // With a missing drive this resolves to the remembered copy, so no present device is
            // needed.
            const Device* d = DriveOfDisk(a, pd);
            if (!d || d->enclosureProcessor) Fail(where + ".handle: not a drive");
            // This neighbour comparison finds duplicates only because the disks were sorted by
            // number.
            if (i && a.physDisks[i - 1].number == pd.number) Fail(where + ".number: used twice");
            if (pd.number == 0xFF) Fail(where + ".number: 255 is reserved");
            // Handles are not sorted here, so each disk is compared with every earlier one.
            for (size_t j = 0; j < i; ++j)
                if (a.physDisks[j].handle == pd.handle) Fail(where + ".handle: drive is already a physical disk");
        }
        for (size_t i = 0; i < a.volumes.size(); ++i) {
            const Volume& v = a.volumes[i];
            std::string where = at + ".volumes[" + std::to_string(i) + "]";
            claim(v.handle, where);
            if (v.members.empty()) Fail(where + ".members: a volume needs members");
            if (v.name.size() > 16) Fail(where + ".name: longer than 16 characters");
            for (const auto& m : v.members) {
                // Each member must name an existing physical disk number, not a handle.
                if (!FindPhysDiskByNumber(a, m.physDiskNumber))
                    Fail(where + ".members: no physical disk " + std::to_string(m.physDiskNumber));
                if (!members.insert(m.physDiskNumber).second)
                    Fail(where + ".members: physical disk " + std::to_string(m.physDiskNumber) + " belongs to two volumes");
            }
        }
        // The cap of 32 bytes matches LogEntry's data limit.
        for (size_t i = 0; i < a.log.size(); ++i)
            if (a.log[i].data.size() > 32) Fail(at + ".log[" + std::to_string(i) + "].data: more than 32 bytes");
    }
    // Runs once for the whole model, after every adapter has passed.
    CheckOsView(model);
}

}  // namespace emu
