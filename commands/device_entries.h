// The drives and targets of one controller as DISPLAY shows them: every
// device (the first 512), every volume member and every hot spare, sorted by
// enclosure and slot, with the texts that name their type and state. The text
// report and the JSON document both read them from here.
#pragma once

#include <stdint.h>

#include "commands/object_walk.h"
#include "lib/api/qvslib2.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

struct Controller;

enum class EntryKind { Device, Member, HotSpare };

struct Entry {
    EntryKind kind;
    void* record;  // DeviceInfo or PhysDiskInfo; both start with the key and the identity part

    uint32_t Key() const { return *static_cast<const uint32_t*>(record); }
    const DeviceIdentity& Identity() const {
        return kind == EntryKind::Device ? static_cast<const DeviceInfo*>(record)->identity
                                         : static_cast<const PhysDiskInfo*>(record)->identity;
    }
    const PhysDiskInfo& Disk() const { return *static_cast<const PhysDiskInfo*>(record); }
};

// Devices stop at 512; members and hot spares are the RAID configuration and
// are always shown, so the table grows for them.
struct EntryTable {
    Entry* entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    // The first device left out because the controller could not identify
    // it (the report leaves such a device out; a document for machines
    // must not).
    WalkResult unidentified;

    // Takes the record over; it stays the caller's when the table cannot grow.
    template <typename Record>
    bool Add(EntryKind kind, PalBlock<Record>& record) {
        if (count == capacity) {
            const uint32_t grown = capacity == 0 ? 64 : capacity * 2;
            auto* bigger = static_cast<Entry*>(PalMalloc(grown * sizeof(Entry)));
            if (bigger == nullptr) return false;
            PalMemCpy(bigger, entries, count * sizeof(Entry));
            PalFree(entries);
            entries = bigger;
            capacity = grown;
        }
        entries[count++] = Entry{kind, record.Release()};
        return true;
    }
    ~EntryTable() {
        for (uint32_t i = 0; i < count; ++i) PalFree(entries[i].record);
        PalFree(entries);
    }
};

// Gathers the entries and sorts them by enclosure and slot; incomplete when
// a list could not be read (or held). Past 512 devices the NOTE line goes to
// the console and the file.
WalkResult GatherDeviceEntries(Controller* controller, EntryTable& table, PalFile* file);

uint32_t PeripheralType(const DeviceIdentity& identity);
bool IsDisk(uint32_t peripheralType);
const char* DeviceTypeText(uint32_t peripheralType);
// "Optimal (OPT)\n" and the like: the state as the report prints it.
const char* MemberStateText(const PhysDiskMemberPart& member);
const char* StateText(const Entry& entry);

// What the device page says of the link, for the Protocol and Drive Type
// lines; Unavailable when the page buffer cannot be had.
enum class DeviceProtocol { Unavailable, Undetermined, Sas, Sata };
DeviceProtocol ReadDeviceProtocol(Controller* controller, const DeviceIdentity& identity);
