/*
 * Produces the DISPLAY command's report for one controller, on the console and optionally into a
 * file. CmndDisplay takes the arguments. DisplayReport then prints the controller, IR volume,
 * physical device and enclosure sections in that order, each only while the ones before it
 * succeeded, and ends with a rule. BIOS page 2 is read once and shared by the volume and enclosure
 * sections for their Boot lines; when it is missing those lines are left out. VolumeStateText,
 * RaidLevelText, BootDeviceIs and ForEachEnclosure are exported for other reports as well.
 */
#include "commands/display.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/controller.h"
#include "commands/list.h"
#include "commands/os_device.h"
#include "commands/report.h"
#include "commands/object_walk.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/ioc_facts.h"
#include "lib/api/wire/pages.h"
#include "lib/api/wire/pci_location.h"
#include "platform/pal_block.h"

namespace {

// Only these two spellings count as the keyword; any other casing is taken as a file name.
bool IsFruKeyword(const char* word) { return PalStrEqual(word, "QZNFRU") || PalStrEqual(word, "qznfru"); }

// Four version bytes, most significant first.
void ReportVersion(PalFile* file, const char* label, uint32_t version) {
    ReportLine(file, "%s%d.%02d.%02d.%02d\n", label, static_cast<int>(version >> 24), static_cast<int>((version >> 16) & 0xFF),
               static_cast<int>((version >> 8) & 0xFF), static_cast<int>(version & 0xFF));
}

// The state and RAID level texts carry their own newline, so those two format strings end without
// one. The name is printed with at most 16 characters, so it need not be terminated within that
// length.
void ReportVolumeBlock(Controller* c, const VolumeInfo& v, const uint8_t* bios2, PalFile* file) {
    ReportLine(file, "  Volume ID                               : %d\n", v.devHandle);
    if (c->piSupported) ReportPiLines(c, &v.volumeKey, file);
    if (v.name[0] != '\0') ReportLine(file, "  Volume Name                             : %.16s\n", v.name);
    ReportLine(file, "  Status of volume                        : %s%s", v.status.inactive ? "Inactive, " : "",
               VolumeStateText(v.status.volumeState));
    if (v.wwid != 0) {
        ReportLine(file, "  Volume wwid                             : %016llx\n", static_cast<unsigned long long>(v.wwid));
    }
    ReportLine(file, "  RAID level                              : %s", RaidLevelText(v));

    VolumeSize size;
    // Without its first member's block size the volume's size is not
    // known, and the line is left out; the report goes on.
    if (ReadVolumeSize(v, &size)) {
        // Shifting by 20 turns bytes into MiB; for example, 2147483648 bytes prints 2048.
        ReportLine(file, "  Size (in MB)                            : %lld\n", static_cast<long long>(size.bytes >> 20));
    }
    // Primary is checked first, so a volume named in both boot areas is shown as Primary only.
    if (bios2 != nullptr) {
        if (BootDeviceIs(bios2, page::bios2::kBootDeviceForm, page::bios2::kBootDevice, page::bios2::kFormWwid, v.wwid)) {
            ReportText(file, "  Boot                                    : Primary\n");
        } else if (BootDeviceIs(bios2, page::bios2::kAltBootDeviceForm, page::bios2::kAltBootDevice,
                                page::bios2::kFormWwid, v.wwid)) {
            ReportText(file, "  Boot                                    : Alternate\n");
        }
    }
    if (v.numMembers > 0) {
        // Each PHY line starts with its own newline, and the newline after the walk ends the last
        // one. Numbers come from step.index, so a member that is passed over leaves a gap, such as
        // PHY[0] followed by PHY[2].
        ReportText(file, "  Physical hard disks                     :");
        // A member that cannot be read is left out; the report goes on.
        ForEachMember(v, [&](const MemberStep& step) {
            if (step.record == nullptr) return true;
            ReportLine(file, "\n  PHY[%d] Enclosure#/Slot#                 : %d:%d", static_cast<int>(step.index),
                       step.record->identity.enclosureHandle, step.record->identity.slot);
            return true;
        });
        ReportText(file, "\n");
    }
    ReportOsDevice(c, v.bus, v.target, file);
}

void ReportEnclosure(const uint8_t* encl0, const uint8_t* bios2, PalFile* file) {
    const uint64_t logicalId = wire::Get64(encl0, page::encl0::kLogicalId);
    // The 64-bit logical ID is printed as two 32-bit halves; for example, 0x0000000100000002
    // prints 00000001:00000002.
    ReportLine(file, "  Enclosure#                              : %d\n", wire::Get16(encl0, page::encl0::kEnclosureHandle));
    ReportLine(file, "  Logical ID                              : %08x:%08x\n", static_cast<unsigned>(logicalId >> 32),
               static_cast<unsigned>(logicalId & 0xFFFFFFFF));
    ReportLine(file, "  Numslots                                : %d\n", wire::Get16(encl0, page::encl0::kNumSlots));
    ReportLine(file, "  StartSlot                               : %d\n", wire::Get16(encl0, page::encl0::kStartSlot));
    if (bios2 == nullptr) return;
    using namespace page::bios2;
    // A boot slot line appears only when that boot area is in enclosure/slot form and names this
    // enclosure's logical ID; both lines can appear.
    if (BootDeviceIs(bios2, kBootDeviceForm, kBootDevice, kFormEnclosureSlot, logicalId)) {
        ReportLine(file, "  Primary Boot Slot                       : %d\n", wire::Get16(bios2, kBootDevice + kAreaSlot));
    }
    if (BootDeviceIs(bios2, kAltBootDeviceForm, kAltBootDevice, kFormEnclosureSlot, logicalId)) {
        ReportLine(file, "  Alternate Boot Slot                     : %d\n", wire::Get16(bios2, kAltBootDevice + kAreaSlot));
    }
}

}  // namespace

const char* VolumeStateText(uint32_t state) {
    static const char* const kTexts[] = {"Missing (MIS)\n", "Failed (FLD)\n", "Initializing (INIT)\n",
                                         "Online (ONL)\n",  "Degraded (DGD)\n", "Okay (OKY)\n"};
    // The state indexes the table: 3 gives Online and 5 gives Okay, while 6 or more gives Unknown.
    return state < sizeof kTexts / sizeof kTexts[0] ? kTexts[state] : "Unknown\n";
}

const char* RaidLevelText(const VolumeInfo& v) {
    switch (v.volumeType) {
        case page::vol0::kTypeRaid0: return "RAID0\n";
        case page::vol0::kTypeRaid1E:
            // A RAID1E volume is called RAID10 when it has an even member count and raid10Mapping
            // is set. For example, 4 members with the mapping give RAID10, and 3 members give
            // RAID1E.
            return (v.numMembers % 2 == 0 && v.raid10Mapping) ? "RAID10\n" : "RAID1E\n";
        case page::vol0::kTypeRaid1: return "RAID1\n";
        case page::vol0::kTypeRaid10: return "RAID10\n";
        default: return "Unknown\n";
    }
}

// BIOS page 2, or null when it cannot be had (then no Boot lines).
PalBlock<uint8_t> ReadBiosPage2(Controller* c) {
    // A failed allocation is returned as the empty block, and a failed read returns null, so
    // callers treat both the same way.
    PalBlock<uint8_t> bios2(page::bios2::kSize);
    if (bios2 &&
        ReadCurrentPage(&c->adapter.adapterKey, page::kTypeBios, 2, 0, 0, bios2.get(), page::bios2::kSize) != kQvsOk) {
        return nullptr;
    }
    return bios2;
}

bool BootDeviceIs(const uint8_t* bios2, uint32_t formOffset, uint32_t areaOffset, uint8_t form, uint64_t id) {
    // Both the form byte and the 64-bit ID must match; a matching ID stored in another form does
    // not count.
    return wire::Get8(bios2, formOffset) == form && wire::Get64(bios2, areaOffset) == id;
}

void ReportOsDevice(const Controller* c, uint32_t bus, uint32_t target, PalFile* file) {
    OsDevice device;
    if (!FindOsDevice(c, bus, target, &device)) return;
    // Without a stable name, only the device name is printed; otherwise the stable name follows it
    // in parentheses.
    if (device.stable[0] == '\0') {
        ReportLine(file, "  OS device                               : /dev/%s\n", device.name);
    } else {
        ReportLine(file, "  OS device                               : /dev/%s (%s)\n", device.name, device.stable);
    }
}

bool ReadPciSlot(Controller* c, uint8_t* slot) {
    // On failure *slot is left untouched, and the buffer is freed on both paths.
    auto* ioc1 = static_cast<uint8_t*>(PalMalloc(page::ioc1::kSize));
    if (ioc1 == nullptr) return false;
    const bool read =
        ReadCurrentPage(&c->adapter.adapterKey, page::kTypeIoc, 1, 0, 0, ioc1, page::ioc1::kSize) == kQvsOk;
    if (read) *slot = wire::Get8(ioc1, page::ioc1::kPciSlotNumber);
    PalFree(ioc1);
    return read;
}

int ForEachEnclosure(Controller* c, EnclosureVisitor visit, void* context) {
    // The guard's limit comes from the IOC facts. The walk is a get-next chain: each read asks for
    // the enclosure after the handle of the previous one, starting from kStartHandle.
    WalkGuard guard(WalkLimit(c->iocFacts, sizeof c->iocFacts, WalkOf::kEnclosures));
    uint32_t previous = page::kStartHandle;
    for (;;) {
        const PalBlock<uint8_t> encl0(page::encl0::kSize);
        if (!encl0) return 0;
        const QvsLib2Status status = ReadCurrentPage(&c->adapter.adapterKey, page::kTypeExtended, 0,
                                                     page::kExtSasEnclosure, page::kFormGetNext | previous,
                                                     encl0.get(), page::encl0::kSize);
        if (status != kQvsOk) {
            QvsLib2LastStatus last{};
            QvsLib2GetLastStatus(&last);
            // Either the library's no-such-page status or the IOC's invalid-page status marks the
            // normal end of the list.
            const bool endOfWalk = status == kQvsConfigNoSuchPage || last.iocStatus == iocstatus::kConfigInvalidPage;
            if (endOfWalk) return 1;
            // A list that could not be read to its end is not cut short in silence.
            PalPrintf("%s: failure reading SAS Enclosure Page 0; QVSLIB Status = %#010x \n", "QUILLARC", status);
            return 0;
        }
        const uint16_t handle = wire::Get16(encl0.get(), page::encl0::kEnclosureHandle);
        // TakeWalked can end the walk with 0 for this handle.
        if (!TakeWalked(guard, handle, "enclosures")) return 0;
        // A visitor that returns false ends the walk early, and that still counts as success.
        if (!visit(encl0.get(), context)) return 1;
        previous = handle;
    }
}

int DisplayControllerInfo(Controller* c, PalFile* file) {
    ReportSectionHeader(file, "Controller information");
    ReportLine(file, "  Controller type                         : %s\n", GetControllerTypeName(c->adapter.pciDeviceId));
    if (c->piSupported) {
        ReportText(file, "  PI Supported                            : Yes\n");
        ReportText(file, c->piMixingEnabled ? "  PI Mixing                               : Enabled\n"
                                            : "  PI Mixing                               : Disabled\n");
    }
    ReportVersion(file, "  BIOS version                            : ", c->adapter.biosVersion);
    ReportVersion(file, "  Firmware version                        : ",
                  wire::Get32(c->iocFacts, facts::kFirmwareVersion));
    ReportLine(file, "  Channel description                     : 1 Serial Attached SCSI\n  Initiator ID                            : %d\n",
               c->adapter.scsiId);
    // The count printed is one less than the maximum targets; for example, 128 prints 127.
    ReportLine(file, "  Maximum physical devices                : %d\n", wire::Get16(c->iocFacts, facts::kMaxTargets) - 1);
    ReportLine(file, "  Concurrent commands supported           : %d\n", wire::Get16(c->iocFacts, facts::kRequestCredit));
    uint8_t slot = 0;
    // When IOC page 1 cannot be read, the Slot line is left out. Segment is always printed as 0,
    // and the function returns 1 on every path.
    if (ReadPciSlot(c, &slot)) {
        if (slot == page::ioc1::kSlotUnknown) {
            ReportText(file, "  Slot                                    : Unknown\n");
        } else {
            ReportLine(file, "  Slot                                    : %d\n", slot);
        }
    }
    const pciloc::Parts at = pciloc::Decode(c->adapter.pciLocation);
    ReportLine(file, "  Segment                                 : %d\n", 0);
    ReportLine(file, "  Bus                                     : %d\n", static_cast<int>(at.bus));
    ReportLine(file, "  Device                                  : %d\n", static_cast<int>(at.device));
    ReportLine(file, "  Function                                : %d\n", static_cast<int>(at.function));
    ReportText(file, c->irSupported ? "  RAID Support                            : Yes\n"
                                    : "  RAID Support                            : No\n");
    return 1;
}

int DisplayVolumeInfo(Controller* c, const uint8_t* bios2, PalFile* file) {
    ReportSectionHeader(file, "IR Volume information");
    uint32_t count = 0;
    // When counting fails, no volume is walked and the unread report is printed instead.
    WalkResult result = CountVolumes(&c->adapter.adapterKey, &count);
    // A volume that cannot be read keeps its heading and fails the report;
    // the ones after it are still shown.
    bool whole = true;
    if (result.Complete()) {
        result = ForEachVolume(&c->adapter.adapterKey, count, [&](const VolumeStep& step) {
            // Volumes are numbered from 1. An unreadable one still gets its heading but marks the
            // section as not whole.
            ReportLine(file, "IR volume %d\n", static_cast<int>(step.index + 1));
            if (step.record == nullptr) {
                whole = false;
            } else {
                ReportVolumeBlock(c, *step.record, bios2, file);
            }
            return true;
        });
    }
    if (!result.Complete()) ReportUnread(result);
    // Returns 1 only when the walk completed and every volume was read.
    return result.Complete() && whole ? 1 : 0;
}

int DisplayEnclosureInfo(Controller* c, const uint8_t* bios2, PalFile* file) {
    ReportSectionHeader(file, "Enclosure information");
    // The visitor is a plain function pointer, so bios2 and file travel in this struct. The
    // captureless lambda converts to that pointer type.
    struct Context {
        const uint8_t* bios2;
        PalFile* file;
    } context{bios2, file};
    return ForEachEnclosure(
        c,
        [](const uint8_t* encl0, void* any) {
            const auto* where = static_cast<const Context*>(any);
            ReportEnclosure(encl0, where->bios2, where->file);
            return true;
        },
        &context);
}

bool TakeDisplayArguments(uint32_t argc, char** argv, PalFile** file, const char** fileName) {
    *file = nullptr;
    *fileName = nullptr;
    // DISPLAY takes 3 to 5 arguments. With 4, argv[3] is either the FRU keyword or the file name.
    // With 5, argv[3] is always the file name and argv[4] matters only when it is the keyword.
    if (argc < 3 || argc > 5) {
        PrintUsage("DISPLAY");
        return false;
    }
    if (argc == 4) {
        if (IsFruKeyword(argv[3])) {
            // FruDisplayEnabled is only ever set here, never cleared.
            FruDisplayEnabled = 1;
        } else {
            *fileName = argv[3];
        }
    } else if (argc == 5) {
        if (IsFruKeyword(argv[4])) FruDisplayEnabled = 1;
        *fileName = argv[3];
    }
    if (*fileName != nullptr) {
        *file = PalFileOpen(*fileName, "w");
        // A file that cannot be opened only draws a warning; the report still goes to the console.
        if (*file == nullptr) PalPrintf("WARNING : Unable to open the specified file %s for logging\n", *fileName);
    }
    return true;
}

int DisplayReport(Controller* c, PalFile* file) {
    int result = DisplayControllerInfo(c, file);
    // The volumes and the enclosures both show what the BIOS boots from.
    const PalBlock<uint8_t> bios2 = ReadBiosPage2(c);
    if (result) result = DisplayVolumeInfo(c, bios2.get(), file);
    if (result) result = DisplayPhysicalDevices(c, file);
    if (result) result = DisplayEnclosureInfo(c, bios2.get(), file);
    // The closing rule is printed only when every section succeeded.
    if (result) ReportText(file, kRule);
    return result;
}

int CmndDisplay(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    PalFile* file = nullptr;
    const char* fileName = nullptr;
    if (!TakeDisplayArguments(argc, argv, &file, &fileName)) return 0;
    PalPrintf("Read configuration has been initiated for controller %s\n", argv[1]);
    const int result = DisplayReport(c, file);
    // The file is closed even when the report failed; success needs both the report and the close.
    const bool written = CloseOutputFile(file, fileName);
    return result && written ? 1 : 0;
}
