// DISPLAY in JSON mode: the controller, its volumes with their members, every
// physical device, the enclosures, the boot devices and the health summary.
#include "commands/command_helpers.h"
#include "commands/controller.h"
#include "commands/device_entries.h"
#include "commands/display.h"
#include "commands/json_buffer.h"
#include "commands/json_commands.h"
#include "commands/json_document.h"
#include "commands/json_health.h"
#include "commands/json_values.h"
#include "commands/list.h"
#include "commands/report.h"
#include "commands/object_walk.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/ioc_facts.h"
#include "lib/api/wire/pages.h"
#include "platform/pal_block.h"

namespace {

void WriteVersion(JsonWriter& out, const char* key, uint32_t version) {
    char text[16];
    PalSprintf(text, sizeof text, "%d.%02d.%02d.%02d", static_cast<int>(version >> 24),
               static_cast<int>((version >> 16) & 0xFF), static_cast<int>((version >> 8) & 0xFF),
               static_cast<int>(version & 0xFF));
    out.Field(key, text);
}

// "pi": {"supported", "enabled"} from the compatibility check, null when
// the controller has no PI or the check gives no answer.
void WritePi(JsonWriter& out, Controller* c, const uint32_t* key) {
    out.Key("pi");
    CompatibilityResult result{};
    const CompatibilityRequest request{key, nullptr, 1};
    if (!c->piSupported || QvsLib2CheckCompatibility(&c->adapter.adapterKey, &request, &result) != kQvsOk) {
        out.Null();
        return;
    }
    out.BeginObject();
    const bool supported = (result.protectionAttributes & kCompatPiCapable) != 0;
    out.FieldBool("supported", supported);
    out.Key("enabled");
    // "enabled" is null when the controller reports the item as not PI-capable.
    if (supported) {
        out.Bool((result.protectionAttributes & kCompatPiEnabled) != 0);
    } else {
        out.Null();
    }
    out.EndObject();
}

void WriteController(JsonWriter& out, Controller* c) {
    out.Key("controller");
    out.BeginObject();
    out.Field("index", c->index);
    out.Field("type", GetControllerTypeName(c->adapter.pciDeviceId));
    out.FieldBool("pi_supported", c->piSupported != 0);
    out.Key("pi_mixing");
    // pi_mixing is null unless the controller supports PI.
    if (c->piSupported) {
        out.Bool(c->piMixingEnabled != 0);
    } else {
        out.Null();
    }
    // 0 is the library's word for an image it could not read.
    if (c->adapter.biosVersion != 0) {
        WriteVersion(out, "bios_version", c->adapter.biosVersion);
    } else {
        out.Key("bios_version");
        out.Null();
    }
    WriteVersion(out, "firmware_version", wire::Get32(c->iocFacts, facts::kFirmwareVersion));
    out.Field("channel_description", "1 Serial Attached SCSI");
    out.Field("initiator_id", c->adapter.scsiId);
    // The value written is one less than the facts' max-targets field.
    out.Field("max_physical_devices", static_cast<uint64_t>(wire::Get16(c->iocFacts, facts::kMaxTargets) - 1));
    out.Field("concurrent_commands", wire::Get16(c->iocFacts, facts::kRequestCredit));
    out.Key("slot");
    uint8_t slot = 0;
    // The slot is null when the PCI slot cannot be read or equals kSlotUnknown.
    if (ReadPciSlot(c, &slot) && slot != page::ioc1::kSlotUnknown) {
        out.Uint(slot);
    } else {
        out.Null();
    }
    WritePciAddress(out, c->adapter.pciLocation);
    out.FieldBool("raid_support", c->irSupported != 0);
    out.EndObject();
}

// Primary is tested before alternate, so an id that both name is reported as "primary". With no
// BIOS page, there is no role.
const char* BootRole(const uint8_t* bios2, uint8_t form, uint64_t id) {
    using namespace page::bios2;
    if (bios2 == nullptr) return nullptr;
    if (BootDeviceIs(bios2, kBootDeviceForm, kBootDevice, form, id)) return "primary";
    if (BootDeviceIs(bios2, kAltBootDeviceForm, kAltBootDevice, form, id)) return "alternate";
    return nullptr;
}

void WriteMembers(JsonWriter& out, const VolumeInfo& v) {
    out.Key("members");
    out.BeginArray();
    // A member that cannot be read is left out, as in the text report.
    ForEachMember(v, [&](const MemberStep& step) {
        if (step.record == nullptr) return true;
        out.BeginObject();
        out.Field("index", step.index);
        WriteMemberLocation(out, step.record->identity);
        WriteStateFromText(out, "state", MemberStateText(step.record->member));
        out.EndObject();
        return true;
    });
    out.EndArray();
}

void WriteVolumeSize(JsonWriter& out, const VolumeInfo& v) {
    VolumeSize size;
    out.Key("size");
    if (!ReadVolumeSize(v, &size)) {
        out.Null();
        return;
    }
    out.BeginObject();
    out.Field("bytes", size.bytes);
    out.Field("blocks", size.blocks);
    out.Field("block_size", size.blockSize);
    out.Field("mb", size.bytes >> 20);
    out.EndObject();
}

void WriteVolume(JsonWriter& out, Controller* c, uint32_t index, const VolumeInfo& v, const uint8_t* bios2) {
    out.BeginObject();
    // step.index counts from 0, and the document counts volumes from 1.
    out.Field("index", index + 1);
    out.Field("id", v.devHandle);
    WritePi(out, c, &v.volumeKey);
    uint32_t nameLength = 0;
    while (nameLength < sizeof v.name && v.name[nameLength] != '\0') ++nameLength;
    out.Key("name");
    if (nameLength != 0) {
        out.Bytes(v.name, nameLength);
    } else {
        out.Null();
    }
    WriteVolumeState(out, v.status);
    WriteHexOrNull(out, "wwid", v.wwid);
    WriteLine(out, "raid_level", RaidLevelText(v));
    WriteVolumeSize(out, v);
    out.Key("boot");
    const char* role = BootRole(bios2, page::bios2::kFormWwid, v.wwid);
    if (role != nullptr) {
        out.String(role);
    } else {
        out.Null();
    }
    WriteMembers(out, v);
    WriteOsDevice(out, c, v.bus, v.target);
    out.EndObject();
}

// If the volume count cannot be read, no volume is visited and the list is null. A volume that
// cannot be read ends the walk. The entries written so far are kept, or the list is null if there
// are none. Either failure returns 0.
int WriteVolumes(JsonWriter& out, Controller* c, const uint8_t* bios2) {
    JsonListSection volumes;
    uint32_t count = 0;
    int result = CountVolumes(&c->adapter.adapterKey, &count).Complete() ? 1 : 0;
    // The list ends before a volume that cannot be read.
    if (result != 0) {
        ForEachVolume(&c->adapter.adapterKey, count, [&](const VolumeStep& step) {
            if (step.record == nullptr) {
                result = 0;
                return false;
            }
            WriteVolume(volumes.Entries(), c, step.index, *step.record, bios2);
            return true;
        });
    }
    volumes.WriteTo(out, "volumes", result != 0);
    return result;
}

// Any protocol other than Sata gets the SAS words, and the caller passes only Sas or Sata.
const char* DriveTypeWord(const DeviceIdentity& id, DeviceProtocol protocol) {
    if (PeripheralType(id) == 0x0D) return "enclosure_services_device";
    if (protocol == DeviceProtocol::Sata) return id.nonRotating ? "SATA_SSD" : "SATA_HDD";
    return id.nonRotating ? "SAS_SSD" : "SAS_HDD";
}

void WriteDeviceSize(JsonWriter& out, const DeviceIdentity& id) {
    out.Key("size");
    const bool known = id.blockLength == 512 || id.blockLength == 1024 || id.blockLength == 2048 ||
                       id.blockLength == 4096;
    if (!IsDisk(PeripheralType(id)) || !known) {
        out.Null();
        return;
    }
    out.BeginObject();
    out.Field("bytes", id.capacity);
    // The text report prints lastLba itself, while this writes the block count, lastLba + 1.
    out.Field("blocks", id.lastLba + 1);
    out.Field("block_size", id.blockLength);
    out.Field("mb", id.capacity >> 20);
    out.EndObject();
}

// Follows the text report's rules, except that an unknown code set gives null rather than an empty
// value. The text array is twice the identifier's size, which fits the hex form of a capped
// length.
void WriteGuid(JsonWriter& out, const DeviceIdentity& id) {
    out.Key("guid");
    const uint32_t n = id.identifierLength <= sizeof id.identifier ? id.identifierLength : sizeof id.identifier;
    if (n == 0 || (id.identifierCodeSet != 1 && id.identifierCodeSet != 2)) {
        out.Null();
        return;
    }
    char text[2 * sizeof id.identifier];
    uint32_t length = 0;
    static const char kHex[] = "0123456789abcdef";
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t b = id.identifier[i];
        if (id.identifierCodeSet == 1) {
            text[length++] = kHex[b >> 4];
            text[length++] = kHex[b & 0xF];
        } else if (b != ' ' && b != '\0') {
            text[length++] = static_cast<char>(b);
        }
    }
    out.Bytes(text, length);
}

// The array is indexed by the numeric EntryKind, so its order has to follow that enum's values.
const char* const kRoles[] = {"device", "member", "hot_spare"};

void WriteDevice(JsonWriter& out, Controller* c, const Entry& e) {
    const DeviceIdentity& id = e.Identity();
    const PhysDiskRaidPart* raid = e.kind != EntryKind::Device ? &e.Disk().raid : nullptr;
    const char* inquiry = reinterpret_cast<const char*>(id.inquiry);
    out.BeginObject();
    out.Field("enclosure", id.enclosureHandle);
    out.Field("slot", id.slot);
    out.Field("role", kRoles[static_cast<int>(e.kind)]);
    out.Field("device_type", DeviceTypeText(PeripheralType(id)));
    out.Field("peripheral_type", PeripheralType(id));
    const uint32_t key = e.Key();
    WritePi(out, c, &key);
    out.Key("sas_address");
    out.Hex64(id.sasAddress);
    WriteStateFromText(out, "state", StateText(e));
    WriteDeviceSize(out, id);
    WriteDriveText(out, "manufacturer", raid ? raid->vendor : inquiry + 8, 8, false);
    WriteDriveText(out, "model", raid ? raid->product : inquiry + 16, 16, false);
    WriteDriveText(out, "firmware_revision", raid ? raid->revision : inquiry + 32, 4, false);
    WriteDriveText(out, "serial", raid ? raid->serial : inquiry + 36, 20, true);
    out.Key("unit_serial");
    if (id.unitSerialLength != 0) {
        out.Bytes(id.unitSerial, id.unitSerialLength <= sizeof id.unitSerial ? id.unitSerialLength : sizeof id.unitSerial);
    } else {
        out.Null();
    }
    WriteGuid(out, id);
    // Unavailable gives null for both fields. Undetermined gives a null protocol and
    // "undetermined" as the drive type.
    const DeviceProtocol protocol = ReadDeviceProtocol(c, id);
    out.Key("protocol");
    if (protocol == DeviceProtocol::Sas || protocol == DeviceProtocol::Sata) {
        out.String(protocol == DeviceProtocol::Sata ? "SATA" : "SAS");
    } else {
        out.Null();
    }
    out.Key("drive_type");
    if (protocol == DeviceProtocol::Sas || protocol == DeviceProtocol::Sata) {
        out.String(DriveTypeWord(id, protocol));
    } else if (protocol == DeviceProtocol::Undetermined) {
        out.String("undetermined");
    } else {
        out.Null();
    }
    WriteOsDevice(out, c, id.bus, id.target);
    out.EndObject();
}

int WriteDevices(JsonWriter& out, Controller* c) {
    JsonListSection devices;
    EntryTable table;
    // A null file keeps the gathering from printing into any report.
    const WalkResult walked = GatherDeviceEntries(c, table, nullptr);
    const bool gathered = walked.Complete();
    if (!gathered) ReportUnread(walked);
    // If the gathering was incomplete, no entry is written, and the list comes out null.
    for (uint32_t i = 0; gathered && i < table.count; ++i) WriteDevice(devices.Entries(), c, table.entries[i]);
    // If devices are listed but some could not be identified, they are still written as an array.
    // The unidentified part is reported afterwards, and the return is 0.
    devices.WriteTo(out, "physical_devices", gathered && table.unidentified.Complete());
    // The list is all the controller could identify, and says so.
    if (gathered && !table.unidentified.Complete()) ReportUnread(table.unidentified);
    return gathered && table.unidentified.Complete() ? 1 : 0;
}

// Carries the writer and the BIOS page through ForEachEnclosure's void* context.
struct EnclosureContext {
    JsonWriter* out;
    const uint8_t* bios2;
};

bool WriteEnclosure(const uint8_t* encl0, void* any) {
    const auto* context = static_cast<const EnclosureContext*>(any);
    JsonWriter& out = *context->out;
    const uint8_t* bios2 = context->bios2;
    const uint64_t logicalId = wire::Get64(encl0, page::encl0::kLogicalId);
    using namespace page::bios2;
    out.BeginObject();
    out.Field("handle", wire::Get16(encl0, page::encl0::kEnclosureHandle));
    out.Key("logical_id");
    out.Hex64(logicalId);
    out.Field("num_slots", wire::Get16(encl0, page::encl0::kNumSlots));
    out.Field("start_slot", wire::Get16(encl0, page::encl0::kStartSlot));
    out.Key("primary_boot_slot");
    // A boot slot is written only when the BIOS page names this enclosure's logical id in
    // enclosure-slot form.
    if (bios2 != nullptr && BootDeviceIs(bios2, kBootDeviceForm, kBootDevice, kFormEnclosureSlot, logicalId)) {
        out.Uint(wire::Get16(bios2, kBootDevice + kAreaSlot));
    } else {
        out.Null();
    }
    out.Key("alternate_boot_slot");
    if (bios2 != nullptr && BootDeviceIs(bios2, kAltBootDeviceForm, kAltBootDevice, kFormEnclosureSlot, logicalId)) {
        out.Uint(wire::Get16(bios2, kAltBootDevice + kAreaSlot));
    } else {
        out.Null();
    }
    out.EndObject();
    // Returning true lets the walk go on to the next enclosure.
    return true;
}

int WriteEnclosures(JsonWriter& out, Controller* c, const uint8_t* bios2) {
    JsonListSection enclosures;
    EnclosureContext context{&enclosures.Entries(), bios2};
    // A result of 0 from the walk marks the list incomplete, so it is null if empty, and the same
    // 0 is returned.
    const int result = ForEachEnclosure(c, WriteEnclosure, &context);
    enclosures.WriteTo(out, "enclosures", result != 0);
    return result;
}

// One boot device of BIOS page 2 as it is requested, whatever it names.
void WriteBootDevice(JsonWriter& out, const char* key, const uint8_t* bios2, uint32_t formOffset, uint32_t area) {
    using namespace page::bios2;
    out.Key(key);
    // Form none gives null. WWID and enclosure-slot forms write their area fields. Any other form
    // writes only its numeric code.
    const uint8_t form = wire::Get8(bios2, formOffset);
    if (form == kFormNone) {
        out.Null();
        return;
    }
    out.BeginObject();
    if (form == kFormWwid) {
        out.Field("form", "volume_wwid");
        out.Key("wwid");
        out.Hex64(wire::Get64(bios2, area + kAreaWwid));
    } else if (form == kFormEnclosureSlot) {
        out.Field("form", "enclosure_slot");
        out.Key("enclosure_logical_id");
        out.Hex64(wire::Get64(bios2, area + kAreaEnclosureId));
        out.Field("slot", wire::Get16(bios2, area + kAreaSlot));
    } else {
        out.Field("form", "other");
        out.Field("form_code", form);
    }
    out.EndObject();
}

void WriteBootDevices(JsonWriter& out, const uint8_t* bios2) {
    out.Key("boot_devices");
    if (bios2 == nullptr) {
        out.Null();
        return;
    }
    out.BeginObject();
    WriteBootDevice(out, "primary", bios2, page::bios2::kBootDeviceForm, page::bios2::kBootDevice);
    WriteBootDevice(out, "alternate", bios2, page::bios2::kAltBootDeviceForm, page::bios2::kAltBootDevice);
    out.EndObject();
}

}  // namespace

// The text form's arguments are accepted: a file name gets the text report,
// as without --json (its console lines are no messages), and the FRU keyword
// adds its lines there; the document itself carries no FRU data.
int JsonDisplay(Controller* c, uint32_t argc, char** argv, int /*noprompt*/) {
    PalFile* file = nullptr;
    const char* fileName = nullptr;
    // If the arguments are rejected, 0 is returned before any JSON is written.
    if (!TakeDisplayArguments(argc, argv, &file, &fileName)) return 0;
    // The text report is written to the file with console text dropped. The JSON follows only if
    // both the report and the file close succeeded.
    if (file != nullptr) {
        JsonDropConsoleText(true);
        const int reported = DisplayReport(c, file);
        JsonDropConsoleText(false);
        const bool written = CloseOutputFile(file, fileName);
        if (!reported || !written) return 0;
    }
    JsonWriter& out = JsonData();
    WriteController(out, c);
    // The page is read once and shared. Each use of bios2.get() treats null as having no boot
    // information.
    const PalBlock<uint8_t> bios2 = ReadBiosPage2(c);
    // A failed section skips the sections after it: failed volumes skip devices and enclosures.
    // Boot devices and health are always written, and a health failure also makes the result 0.
    int result = WriteVolumes(out, c, bios2.get());
    if (result) result = WriteDevices(out, c);
    if (result) result = WriteEnclosures(out, c, bios2.get());
    WriteBootDevices(out, bios2.get());
    if (!WriteHealth(out, c)) result = 0;
    return result;
}
