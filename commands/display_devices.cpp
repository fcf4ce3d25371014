// The physical-device section of DISPLAY: every drive and target of the
// controller, sorted by enclosure and slot.
#include "commands/controller.h"
#include "commands/device_entries.h"
#include "commands/display.h"
#include "commands/report.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "platform/pal_block.h"

namespace {

// Builds one line from a fixed-width field of n bytes. NUL bytes are dropped anywhere in the
// field, not only at its end. With alnumOnly, every byte that is not a letter or digit is dropped
// too, so "AB-12\0\0" prints as "AB12".
void ReportChars(PalFile* file, const char* label, const char* chars, uint32_t n, bool alnumOnly) {
    LineBuilder line;
    line.Append(label);
    for (uint32_t i = 0; i < n; ++i) {
        const char c = chars[i];
        if (c == '\0' || (alnumOnly && !PalIsAlnum(static_cast<unsigned char>(c)))) continue;
        line.AppendChar(c);
    }
    line.Append("\n");
    ReportText(file, line.Text());
}

// Prints the identifier as lowercase hex pairs for code set 1, or as its bytes without spaces and
// NULs for code set 2. Any other code set leaves the value empty after the label.
void ReportIdentifier(PalFile* file, const DeviceIdentity& id) {
    LineBuilder line;
    line.Append("  GUID                                    : ");
    // The reported length is capped at the buffer's size, so a larger length cannot read past the
    // identifier array.
    const uint32_t n = id.identifierLength <= sizeof id.identifier ? id.identifierLength : sizeof id.identifier;
    if (n == 0) {
        line.Append("N/A");
    } else if (id.identifierCodeSet == 1) {
        for (uint32_t i = 0; i < n; ++i) {
            char hex[3];
            PalSprintf(hex, sizeof hex, "%02x", id.identifier[i]);
            line.Append(hex);
        }
    } else if (id.identifierCodeSet == 2) {
        for (uint32_t i = 0; i < n; ++i) {
            if (id.identifier[i] != ' ' && id.identifier[i] != '\0') line.AppendChar(static_cast<char>(id.identifier[i]));
        }
    }
    line.Append("\n");
    ReportText(file, line.Text());
}

// Protocol and drive type from the device's SAS device page. Returns false
// when the page buffer cannot be had.
bool ReportProtocol(Controller* c, const Entry& e, PalFile* file) {
    const DeviceIdentity& id = e.Identity();
    const DeviceProtocol protocol = ReadDeviceProtocol(c, id);
    // Unavailable makes the caller print a bare newline in place of the protocol lines.
    if (protocol == DeviceProtocol::Unavailable) return false;
    if (protocol == DeviceProtocol::Undetermined) {
        ReportText(file, "  Drive Type                              : Undetermined\n");
        return true;
    }
    const bool sata = protocol == DeviceProtocol::Sata;
    ReportText(file, sata ? "  Protocol                                : SATA\n" : "  Protocol                                : SAS\n");
    // Peripheral type 0x0D is reported as an enclosure services device in place of a drive type,
    // whatever the protocol.
    if (PeripheralType(id) == 0x0D) {
        ReportLine(file, "  Device Type                             : %s\n", "Enclosure services device");
    } else if (sata) {
        ReportText(file, id.nonRotating ? "  Drive Type                              : SATA_SSD\n"
                                        : "  Drive Type                              : SATA_HDD\n");
    } else {
        ReportText(file, id.nonRotating ? "  Drive Type                              : SAS_SSD\n"
                                        : "  Drive Type                              : SAS_HDD\n");
    }
    return true;
}

// Prints one entry's block and returns 1, or DisplayFruInfo's result when FRU display is on.
int ReportBlock(Controller* c, const Entry& e, PalFile* file) {
    const DeviceIdentity& id = e.Identity();
    const uint32_t t = PeripheralType(id);
    // Entries that are not plain devices carry a physical-disk record, whose raid part supplies
    // vendor, product, revision and serial in place of the inquiry bytes.
    const bool fromRaidPart = e.kind != EntryKind::Device;
    const PhysDiskRaidPart* raid = fromRaidPart ? &e.Disk().raid : nullptr;
    int result = 1;

    ReportLine(file, "\nDevice is a %s\n", DeviceTypeText(t));
    ReportLine(file, "  Enclosure #                             : %d\n", id.enclosureHandle);
    ReportLine(file, "  Slot #                                  : %d\n", id.slot);
    if (c->piSupported) {
        const uint32_t key = e.Key();
        ReportPiLines(c, &key, file);
    }
    // For example, the address 0x5000c50012345678 splits into high 0x5000c500 and low 0x12345678,
    // and prints as 5000c50-0-1234-5678.
    const uint32_t high = static_cast<uint32_t>(id.sasAddress >> 32);
    const uint32_t low = static_cast<uint32_t>(id.sasAddress);
    ReportLine(file, "  SAS Address                             : %07x-%01x-%04x-%04x\n", high >> 4, high & 0xF,
               low >> 16, low & 0xFFFF);
    ReportLine(file, "  State                                   : %s", StateText(e));
    if (IsDisk(t)) {
        switch (id.blockLength) {
            case 0: break;
            case 512:
            case 1024:
            case 2048:
            case 4096:
                ReportLine(file, "  Size (in MB)/(in sectors)               : %lld/%lld\n",
                           static_cast<long long>(id.capacity >> 20), static_cast<long long>(id.lastLba));
                break;
            default: ReportText(file, "  Size (in MB)/(in sectors)               : ???" "/???\n"); break;
        }
    }
    const char* inquiry = reinterpret_cast<const char*>(id.inquiry);
    // Without a raid part, these fields come from inquiry bytes 8, 16, 32 and 36, with widths 8,
    // 16, 4 and 20.
    ReportChars(file, "  Manufacturer                            : ", raid ? raid->vendor : inquiry + 8, 8, false);
    ReportChars(file, "  Model Number                            : ", raid ? raid->product : inquiry + 16, 16, false);
    // The FRU line falls between model and firmware revision.
    if (FruDisplayEnabled) result = DisplayFruInfo(c, e.Key(), &id, file);
    ReportChars(file, "  Firmware Revision                       : ", raid ? raid->revision : inquiry + 32, 4, false);
    ReportChars(file, "  Serial No                               : ", raid ? raid->serial : inquiry + 36, 20, true);
    if (id.unitSerialLength != 0) {
        // The length is capped at the buffer size, and %.*s prints at most n bytes, so the VPD
        // serial needs no terminator.
        const int n = static_cast<int>(id.unitSerialLength <= sizeof id.unitSerial ? id.unitSerialLength
                                                                                   : sizeof id.unitSerial);
        ReportLine(file, "  Unit Serial No(VPD)                     : %.*s\n", n, id.unitSerial);
    } else {
        ReportText(file, "  Unit Serial No(VPD)                     : N/A\n");
    }
    ReportIdentifier(file, id);
    if (!ReportProtocol(c, e, file)) ReportText(file, "\n");
    ReportOsDevice(c, id.bus, id.target, file);
    return result;
}

}  // namespace

// If the gathering walk did not read every device, the unread part is reported and 0 is returned
// with no device printed. An empty table returns 1 without the initiator line.
int DisplayPhysicalDevices(Controller* c, PalFile* file) {
    ReportSectionHeader(file, "Physical device information");
    EntryTable table;
    const WalkResult gathered = GatherDeviceEntries(c, table, file);
    if (!gathered.Complete()) {
        ReportUnread(gathered);
        return 0;
    }
    if (table.count == 0) return 1;
    ReportLine(file, "Initiator at ID #%d\n", c->adapter.scsiId);
    int result = 1;
    // Entries are printed in table order, and the value returned is that of the final ReportBlock
    // call.
    for (uint32_t i = 0; i < table.count; ++i) result = ReportBlock(c, table.entries[i], file);
    return result;
}
