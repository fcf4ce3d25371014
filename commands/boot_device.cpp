#include "commands/boot_device.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/controller.h"
#include "commands/display.h"
#include "commands/device_lists.h"
#include "commands/run_options.h"
#include "commands/unconfirmed.h"
#include "commands/volume_id.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "platform/pal.h"

namespace {

using namespace page::bios2;

constexpr const char* kProgram = "QUILLARC";

// A standard page is at most 255 four-byte units long, so this holds any
// BIOS page 2 whole and the bytes the commands do not own go back unchanged.
constexpr uint32_t kBiosPageCapacity = 255 * 4;
// A page too short to hold both slots cannot be edited.
constexpr uint32_t kBiosPageMinimum = kAltBootDevice + kDeviceAreaSize;

struct BootSlot {
    uint32_t form;
    uint32_t area;
};

constexpr BootSlot kPrimarySlot{kBootDeviceForm, kBootDevice};
constexpr BootSlot kAlternateSlot{kAltBootDeviceForm, kAltBootDevice};

// What a slot names: a volume by WWID, or a drive by enclosure logical
// identifier and slot.
struct BootTarget {
    uint8_t form;
    uint64_t id;
    uint16_t slot;
};

constexpr BootTarget kNoDevice{kFormNone, 0, 0};

// One command: its word (whose row holds its usage text), the slot it sets,
// the slot it clears when that names the same device, and how its
// diagnostics lead (the alternate commands' lines, and BOOTIR's read
// failure, begin with a blank).
struct BootCommand {
    const char* word;
    BootSlot chosen;
    BootSlot other;
    const char* readLead;
    const char* writeLead;
    bool rereadSaysReading;  // a failed read-back is reported as a read, else as a write
};

const BootCommand kBootIr{"BOOTIR", kPrimarySlot, kAlternateSlot, " ", "", false};

const BootCommand kAltBootIr{"ALTBOOTIR", kAlternateSlot, kPrimarySlot, " ", " ", true};

const BootCommand kBootEncl{"BOOTENCL", kPrimarySlot, kAlternateSlot, "", "", false};

const BootCommand kAltBootEncl{"ALTBOOTENCL", kAlternateSlot, kPrimarySlot, " ", " ", true};

void DebugLastStatus() {
    QvsLib2LastStatus last{};
    QvsLib2GetLastStatus(&last);
    PalDebugPrintf(3, "%s: IocStatus = %x IocLogInfo = %x\n", kProgram, last.iocStatus, last.iocLogInfo);
}

void DebugPageFailure(const char* lead, const char* doing, const char* pageName, QvsLib2Status status) {
    PalDebugPrintf(3, "%s%s: failure %s %s; QVSLIB Status = %#010x \n", lead, kProgram, doing, pageName, status);
    DebugLastStatus();
}

bool ArgumentCountIs4(const BootCommand& command, uint32_t argc) {
    if (argc == 4) return true;
    PalPrintf("%s: Incorrect number of command line parameters for '%s' command!\n", kProgram, command.word);
    PrintUsage(command.word);
    return false;
}

bool SlotNames(const uint8_t* bios2, BootSlot slot, const BootTarget& target) {
    if (bios2[slot.form] != target.form || wire::Get64(bios2, slot.area + kAreaWwid) != target.id) return false;
    return target.form != kFormEnclosureSlot || wire::Get16(bios2, slot.area + kAreaSlot) == target.slot;
}

// The form byte and the device area are the slot's; the area is written
// whole, so nothing of an earlier device of another form stays behind.
void PutSlot(uint8_t* bios2, BootSlot slot, const BootTarget& target) {
    bios2[slot.form] = target.form;
    PalMemSet(bios2 + slot.area, 0, kDeviceAreaSize);
    if (target.form == kFormNone) return;
    wire::Put64(bios2, slot.area + kAreaWwid, target.id);
    if (target.form == kFormEnclosureSlot) wire::Put16(bios2, slot.area + kAreaSlot, target.slot);
}

QvsLib2Status ReadBiosPage(Controller* c, uint32_t mode, uint8_t* bios2, uint32_t* size) {
    *size = kBiosPageCapacity;
    const QvsLib2Status status =
        QvsLib2ReadConfigPage(&c->adapter.adapterKey, 0, page::kTypeBios, 2, 0, mode, bios2, size);
    if (status != kQvsOk) return status;
    return *size >= kBiosPageMinimum && *size <= kBiosPageCapacity ? kQvsOk : kQvsFailed;
}

QvsLib2Status WriteBiosPage(Controller* c, uint8_t* bios2, uint32_t size) {
    return QvsLib2WriteConfigPage(&c->adapter.adapterKey, 0, page::kTypeBios, 2, 0, kPageModeNvram, bios2, &size);
}

void ReportDryRunBoot(const BootCommand& command, const BootTarget& target, bool clearsOther) {
    char device[64];
    if (target.form == kFormEnclosureSlot) {
        PalSprintf(device, sizeof device, "enclosure 0x%08X%08X slot %u", static_cast<unsigned>(target.id >> 32),
                   static_cast<unsigned>(target.id), static_cast<unsigned>(target.slot));
    } else {
        PalSprintf(device, sizeof device, "the volume with WWID 0x%08X%08X", static_cast<unsigned>(target.id >> 32),
                   static_cast<unsigned>(target.id));
    }
    char what[192];
    PalSprintf(what, sizeof what, "%s would name %s in BIOS page 2%s", command.word, device,
               clearsOther ? ", and clear the other boot slot that names it" : "");
    ReportDryRun(what);
}

// After a write of the page the controller did not confirm: what NVRAM
// holds now.
void ReportUnconfirmedBoot(Controller* c, const BootCommand& command, const BootTarget& target) {
    uint8_t now[kBiosPageCapacity] = {};
    uint32_t size = 0;
    const bool reread = ReadBiosPage(c, kPageModeNvram, now, &size) == kQvsOk;
    char request[48];
    PalSprintf(request, sizeof request, "the %s change", command.word);
    ReportUnconfirmed(request, !reread ? Seen::Unknown : SlotNames(now, command.chosen, target) ? Seen::Found : Seen::Absent,
                      "BIOS page 2 now names the device", "BIOS page 2 does not name the device");
}

// Reads the current page, frees the other slot when it names the same
// device (checked against what NVRAM then holds), and writes the chosen slot
// to NVRAM.
bool SetBootDevice(Controller* c, const BootCommand& command, const BootTarget& target) {
    uint8_t bios2[kBiosPageCapacity] = {};
    uint32_t size = 0;
    QvsLib2Status status = ReadBiosPage(c, kPageModeCurrent, bios2, &size);
    if (status != kQvsOk) {
        DebugPageFailure(command.readLead, "reading", "BIOS Page 2", status);
        return false;
    }
    if (IsDryRun()) {
        ReportDryRunBoot(command, target, SlotNames(bios2, command.other, target));
        return true;
    }
    if (SlotNames(bios2, command.other, target)) {
        PutSlot(bios2, command.other, kNoDevice);
        status = WriteBiosPage(c, bios2, size);
        if (status != kQvsOk) {
            DebugPageFailure(command.writeLead, "writing", "BIOS Page 2", status);
            return false;
        }
        PalMemSet(bios2, 0, sizeof bios2);
        status = ReadBiosPage(c, kPageModeNvram, bios2, &size);
        if (status != kQvsOk) {
            DebugPageFailure(command.writeLead, command.rereadSaysReading ? "reading" : "writing", "BIOS Page 2",
                             status);
            return false;
        }
    }
    PutSlot(bios2, command.chosen, target);
    status = WriteBiosPage(c, bios2, size);
    if (status != kQvsOk) {
        DebugPageFailure(command.writeLead, "writing", "BIOS Page 2", status);
        if (QvsLib2OutcomeUnknown(status)) ReportUnconfirmedBoot(c, command, target);
        return false;
    }
    return true;
}

int BootVolume(Controller* c, uint32_t argc, char** argv, const BootCommand& command) {
    if (!ArgumentCountIs4(command, argc)) return 0;
    uint32_t volumeId = 0;
    if (!ParseVolumeIdArgument(argv[3], nullptr, &volumeId)) return 0;
    VolumeInfo volume{};
    WalkResult unread;
    switch (FindVolume(&c->adapter.adapterKey, volumeId, &volume, &unread)) {
        case Seen::Unknown: ReportUnread(unread); return 0;
        case Seen::Absent: PalPrintf("%s: Volume specified by \"%s\" is not available!\n", kProgram, argv[3]); return 0;
        case Seen::Found: break;
    }
    if (volume.status.volumeState == page::vol0::kStateFailed) {
        PalPrintf("%s: Volume specified by \"%s\" is in Failed state!\n", kProgram, argv[3]);
        return 0;
    }
    return SetBootDevice(c, command, BootTarget{kFormWwid, volume.wwid, 0}) ? 1 : 0;
}

// Walks SAS enclosure page 0 from the first enclosure to the one with the
// given handle.
// The logical identifier of the enclosure with that handle.
Seen FindEnclosureLogicalId(Controller* c, uint16_t enclosureHandle, uint64_t* logicalId) {
    struct Wanted {
        uint16_t handle;
        uint64_t* logicalId;
        bool found;
    } wanted{enclosureHandle, logicalId, false};
    const int walked = ForEachEnclosure(
        c,
        [](const uint8_t* encl0, void* any) {
            auto* w = static_cast<Wanted*>(any);
            if (wire::Get16(encl0, page::encl0::kEnclosureHandle) != w->handle) return true;
            *w->logicalId = wire::Get64(encl0, page::encl0::kLogicalId);
            w->found = true;
            return false;
        },
        &wanted);
    if (wanted.found) return Seen::Found;
    return walked ? Seen::Absent : Seen::Unknown;
}

int BootDrive(Controller* c, uint32_t argc, char** argv, const BootCommand& command) {
    if (!ArgumentCountIs4(command, argc)) return 0;
    if (!HasColon(argv[3])) {
        PalPrintf("%s: Invalid parameter passed for '%s' command!\n", kProgram, command.word);
        PrintUsage(command.word);
        return 0;
    }
    DeviceInfo device{};
    switch (GetDeviceInfoFromEncBayNum(c, argv[3], &device)) {
        case Seen::Unknown: return 0;
        case Seen::Absent: PalPrintf("%s: Drive specified by %s is not available. \n", kProgram, argv[3]); return 0;
        case Seen::Found: break;
    }
    // Without its enclosure's logical identifier the drive cannot be named
    // in the page: refuse before anything is written.
    uint64_t logicalId = 0;
    switch (FindEnclosureLogicalId(c, device.identity.enclosureHandle, &logicalId)) {
        case Seen::Unknown: return 0;
        case Seen::Absent:
            PalPrintf("%s: Enclosure of the drive specified by %s is not available. \n", kProgram, argv[3]);
            return 0;
        case Seen::Found: break;
    }
    return SetBootDevice(c, command, BootTarget{kFormEnclosureSlot, logicalId, device.identity.slot}) ? 1 : 0;
}

}  // namespace

int CmndBootIr(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    return BootVolume(c, argc, argv, kBootIr);
}

int CmndAltBootIr(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    return BootVolume(c, argc, argv, kAltBootIr);
}

int CmndBootEncl(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    return BootDrive(c, argc, argv, kBootEncl);
}

int CmndAltBootEncl(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    return BootDrive(c, argc, argv, kAltBootEncl);
}
