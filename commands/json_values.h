// Values the JSON documents write the same way wherever they appear.
#pragma once

#include <stdint.h>

#include "commands/json_writer.h"
#include "lib/api/records.h"

struct Controller;

// From a report's state text "Out of Sync (OSY)\n": "<key>": "out_of_sync"
// and "<key>_code": "OSY" (null when the text has no short code), so the
// document and the text report can never name a state differently.
void WriteStateFromText(JsonWriter& out, const char* key, const char* text);

// A volume's state in both documents: the word STATUS prints, lower case,
// with the short code DISPLAY prints.
void WriteVolumeState(JsonWriter& out, const VolumeStatus& status);

// A fixed-width text from a drive, as the report shows it: NUL bytes left
// out, trailing blanks dropped; alnumOnly keeps letters and digits only.
void WriteDriveText(JsonWriter& out, const char* key, const char* chars, uint32_t count, bool alnumOnly);

// A report text without its line end ("RAID1\n" -> "RAID1").
void WriteLine(JsonWriter& out, const char* key, const char* text);

// "enclosure" and "slot" of a volume member. A member the controller lost
// (failed or removed) keeps no enclosure (handle 0, which no enclosure has):
// both are null then, never a place where no such drive is.
void WriteMemberLocation(JsonWriter& out, const DeviceIdentity& identity);

// "pci_address" of an adapter: segment (always 0), bus, device, function.
void WritePciAddress(JsonWriter& out, uint32_t pciLocation);

// A key whose value is a hexadecimal string, or null when value is 0.
void WriteHexOrNull(JsonWriter& out, const char* key, uint64_t value);

// "os_device": {"name": "/dev/sda", "by_id": "/dev/disk/by-id/wwn-..."} of
// the volume or drive at bus/target (by_id null without a stable name), or
// null when the operating system has no block device for it.
void WriteOsDevice(JsonWriter& out, const Controller* controller, uint32_t bus, uint32_t target);
