/*
 * Turns each entry of a creation error list, a code and a value, into one sentence and prints it,
 * and in JSON mode also records it as data. CreateErrorText tries the codes whose value packs
 * fields first, then the sentences that print the value, then the fixed table, and falls back to
 * "Unknown Error". It either returns a constant or formats into the caller's buffer, so a returned
 * pointer may be overwritten by the next call with the same buffer. PrintCreateErrors walks the
 * list and asks a RepeatRule whether each entry only repeats the entry stored before it.
 */
#include "commands/create_errors.h"

#include "commands/json_document.h"
#include "commands/run_options.h"
#include "platform/pal.h"

namespace {

using createerr::kDriveMix;
using createerr::kInvalidDrive;
using createerr::kMixMedium;
using createerr::kMixSasSata;
using createerr::kSasSataMix;
// The SSD/HDD sentence's own code, which this library does not report.
constexpr uint32_t kMediumMix = 3;

// Codes whose sentence needs no value, by code; null where the value counts.
const char* const kFixedTexts[] = {
    /*  0 */ "No Errors returned",
    /*  1 */ nullptr,
    /*  2 */ "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives",
    /*  3 */ "Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type drives",
    /*  4 */ nullptr,
    /*  5 */ nullptr,
    /*  6 */ "The number of drives specified exceeds the maximum allowed for the requested volume type",
    /*  7 */ "The number of drives specified exceeds the maximum allowed for all volumes combined in the adapter.",
    /*  8 */ "The number of drives specified does not meet the minimum required to create a RAID volume of requested type",
    /*  9 */ nullptr,
    /* 10 */ nullptr,
    /* 11 */ nullptr,
    /* 12 */ nullptr,
    /* 13 */ "The current firmware does not support 64 Bit addressing, so volume size greater than 2TB cannot be created",
    /* 14 */ "The current controller has initiator-only firmware and does not support RAID. Please flash RAID0, RAID1, "
             "RAID1E or RAID10 enabled firmware to create a RAID volume",
    /* 15 */ "Requested volume type cannot be supported by current controller firmware",
    /* 16 */ "The drive specified as HotSpare is not on the same controller where the RAID volume resides",
    /* 17 */ nullptr,
    /* 18 */ "There are no existing volumes on the controller to allow adding a HotSpare.",
    /* 19 */ "There are no RAID1/RAID1E volumes on the controller to allow adding a HotSpare.",
    /* 20 */ nullptr,
    /* 21 */ "The controller firmware supports only even number of drives for a RAID10 volume.",
    /* 22 */ "The controller firmware supports only odd number of drives for a RAID1E volume.",
    /* 23 */ "The controller firmware supports only even number of drives for a RAID1E volume.",
    /* 24 */ "RAID10 Volume type is not supported by current controller firmware.",
    /* 25 */ nullptr,
    /* 26 */ nullptr,
    /* 27 */ "Creation of PI enabled volume is not supported by current controller firmware.",
    /* 28 */ "The number of drives specified exceeds the maximum configurable drives on the controller.",
};
// Codes at or past this count, and codes whose slot is null and that no formatter above takes,
// read "Unknown Error". A new code therefore needs its own slot in the table, so that each index
// stays equal to its code.
constexpr uint32_t kCodeCount = sizeof kFixedTexts / sizeof kFixedTexts[0];

// Indexed by the top byte of an invalid-drive value. Reason 0 adds nothing after the Bus and
// Target sentence, and a reason past the last slot adds nothing either.
const char* const kInvalidDriveReasons[] = {
    /*  0 */ "",
    /*  1 */ "The device is not a disk drive.",
    /*  2 */ "The drive does not have 512 bytes block size.",
    /*  3 */ "The drive must be at LUN 0.",
    /*  4 */ "The device is a removable media.",
    /*  5 */ "The device is of Unknown device type.",
    /*  6 */ "The drive has one or more valid partitions.",
    /*  7 */ "The drive is not attached to the current adapter.",
    /*  8 */ "The drive could not be found.",
    /*  9 */ "The drive block size is invalid.",
    /* 10 */ "The drive does not have 4K bytes block size.",
    /* 11 */ "The drive type is invalid.",
};

// The drive-mix bits in the order the composed sentence names them.
struct MixPart {
    // The flag this part tests in a drive-mix value.
    uint32_t bit;
    // The whole sentence, used when this is the only known flag set.
    const char* alone;
    // The fragment used when several flags are set. Its trailing ", " is what DriveMixText trims
    // at the end.
    const char* part;
};
// The order of this array is the order in which a composed sentence names the mixes.
const MixPart kMixParts[] = {
    {createerr::kMixSasSata,
     "Drives specified cannot be used as RAID member as they are a mix of SAS and SATA type drives",
     "SAS and SATA type drives, "},
    {createerr::kMixMedium,
     "Drives specified cannot be used as RAID member as they are a mix of SSD and Non-SSD type drives",
     "SSD and Non-SSD type drives, "},
    {createerr::kMixSectorSize,
     "Drives specified cannot be used as RAID members as they are a mix of different sector sizes",
     "different sector sizes, "},
    {createerr::kMixPiCapable,
     "Drives specified cannot be used as RAID member as they are mixture of PI and non PI drives",
     "PI and non PI drives, "},
    {createerr::kMixPiEnabled,
     "Drives specified cannot be used as RAID member as they are a mix of PI enabled and PI disabled drives",
     "PI enabled and PI disabled drives, "},
};

// The sentences that carry the entry's value; null for the other codes.
// Sizes may pass 2^32 and are printed whole. Codes 4 and 25 pack the
// drive's enclosure in the high half of a 32-bit value and its slot in the
// low half.
const char* ValueText(uint32_t code, uint64_t value, char* buffer) {
    const long long number = static_cast<long long>(value);
    // Splits the low 32 bits into two 16-bit halves, and bits above 32 are ignored. For example,
    // 0x00020005 prints as "<2:5>".
    const int high = static_cast<int>((value >> 16) & 0xFFFF), low = static_cast<int>(value & 0xFFFF);
    switch (code) {
        case 4:
            PalSprintf(buffer, kCreateErrorTextSize,
                       "Cannot create volume using Muliported Drives. The targets at Encl:Slot <%d:%d> are dual "
                       "ports of same drive.",
                       high, low);
            return buffer;
        case 5: PalSprintf(buffer, kCreateErrorTextSize, "Maximum number of Volumes (%lld) reached.", number); return buffer;
        case 9:
            PalSprintf(buffer, kCreateErrorTextSize,
                       "The size of secondary drive is smaller than the primary. The minimum required size is %lld "
                       "Bytes.",
                       number);
            return buffer;
        case 10:
            PalSprintf(buffer, kCreateErrorTextSize,
                       "The size of primary partition in the primary drive is %lld Bytes and is less than requested "
                       "volume size.",
                       number);
            return buffer;
        case 12:
            PalSprintf(buffer, kCreateErrorTextSize,
                       "One or more drives do not have the capacity to hold the size of volume requested. The maximum "
                       "volume size that can be created is %lld MB.",
                       number);
            return buffer;
        case 17:
            PalSprintf(buffer, kCreateErrorTextSize,
                       "Cannot add HotSpare as the size of the drive is smaller than the size of exising volumes. The "
                       "minimum required HotSpare drive size is %lld Bytes.",
                       number);
            return buffer;
        case 20: PalSprintf(buffer, kCreateErrorTextSize, "Limit on Maximum Global HotSpares (%lld) reached.", number); return buffer;
        case 25:
            PalSprintf(buffer, kCreateErrorTextSize,
                       "Cannot use a drive with the same or alternate path in volume creation. Drive specified at "
                       "Encl:Slot <%d:%d> is either same or alternate path to another drive specified as part of "
                       "volume creation.",
                       high, low);
            return buffer;
        // Null hands the code on to the fixed table in CreateErrorText.
        default: return nullptr;
    }
}

const char* InvalidDriveText(uint32_t value, char* buffer) {
    // Reason sits in bits 24 to 31, bus in bits 8 to 15 and target in bits 0 to 7, and bits 16 to
    // 23 are not read. For example, 0x01000203 gives "Bus:2 Target:3. The device is not a disk
    // drive."
    const uint32_t reason = value >> 24;
    const uint32_t reasonCount = sizeof kInvalidDriveReasons / sizeof kInvalidDriveReasons[0];
    PalSprintf(buffer, kCreateErrorTextSize, "Invalid drive specified at Bus:%d Target:%d. %s",
               static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF),
               reason < reasonCount ? kInvalidDriveReasons[reason] : "");
    return buffer;
}

const char* DriveMixText(uint32_t value, char* buffer) {
    // Only the flags listed in kMixParts are counted, so a value with only other bits set reads
    // "Unknown Error".
    uint32_t named = 0;
    const MixPart* only = nullptr;
    for (const MixPart& p : kMixParts) {
        if (value & p.bit) {
            ++named;
            only = &p;
        }
    }
    if (named == 0) return "Unknown Error";
    // A single flag returns a constant and leaves the buffer empty.
    if (named == 1) return only->alone;
    PalStrCpy(buffer, kCreateErrorTextSize, "Drives specified cannot be used as RAID member as they are a mix of ");
    for (const MixPart& p : kMixParts) {
        if (value & p.bit) PalStrCat(buffer, kCreateErrorTextSize, p.part);
    }
    // The last part's comma becomes the full stop; its blank stays.
    const size_t length = PalStrLen(buffer);
    // For SAS/SATA plus sector size, the buffer ends "...SAS and SATA type drives, different
    // sector sizes, ", so length-2 is the last comma and it becomes the full stop. The prefix
    // copied above guarantees that length is at least 2.
    buffer[length - 2] = '.';
    return buffer;
}

const char* MigrationText(uint32_t value) {
    if (value == 1) return "Cannot migrate data. The volume must be allowed to synchronize to enable migrating data.";
    if (value == 2) return "Cannot migrate data. Migration can be done only for RAID 1 (IM) volume type";
    // Any other migration value gives an empty sentence, not "Unknown Error".
    return "";
}

}  // namespace

const char* CreateErrorText(uint32_t code, uint64_t value, char* buffer) {
    // Cleared so that paths returning a constant leave no stale text from an earlier call in the
    // buffer.
    buffer[0] = '\0';
    // These codes pack their fields into 32 bits.
    const uint32_t bits = static_cast<uint32_t>(value);
    if (code == kInvalidDrive) return InvalidDriveText(bits, buffer);
    if (code == kDriveMix) return DriveMixText(bits, buffer);
    if (code == createerr::kMigration) return MigrationText(bits);
    // Only ValueText sees the full 64-bit value, so sizes above 2^32 keep their high bits. The
    // fixed table holds null for every code ValueText formats, so the order here never hides a
    // table sentence.
    if (const char* text = ValueText(code, value, buffer)) return text;
    if (code < kCodeCount && kFixedTexts[code] != nullptr) return kFixedTexts[code];
    return "Unknown Error";
}

bool RepeatsForVolume(const CreateErrorEntry& before, const CreateErrorEntry& entry) {
    // A drive-mix entry, on either side, always counts as a repeat. Past entry 0, a mix entry is
    // never printed, and neither is the entry just after one.
    return entry.code == before.code || entry.code == kDriveMix || before.code == kDriveMix;
}

bool RepeatsForHotSpare(const CreateErrorEntry& before, const CreateErrorEntry& entry) {
    // Two mix entries repeat only when their flag values match exactly, while any other same-code
    // pair repeats whatever its values.
    if (entry.code == kDriveMix && before.code == kDriveMix) return entry.value == before.value;
    if (entry.code == before.code) return true;
    // A mix entry and a SAS/SATA or SSD entry that say the same thing.
    auto sameMix = [](const CreateErrorEntry& mix, const CreateErrorEntry& plain) {
        // The value must be exactly the one flag. For example, a mix entry holding only
        // kMixSasSata matches a kSasSataMix entry, but SAS/SATA plus SSD matches neither plain
        // code.
        return mix.code == kDriveMix && ((mix.value == kMixSasSata && plain.code == kSasSataMix) ||
                                         (mix.value == kMixMedium && plain.code == kMediumMix));
    };
    return sameMix(entry, before) || sameMix(before, entry);
}

void PrintCreateErrors(const CreateErrorList& list, RepeatRule repeats) {
    // Clamped so that a count larger than the list's storage cannot index past it.
    const uint32_t count = list.count < kCreateErrorListMaxEntries ? list.count : kCreateErrorListMaxEntries;
    char buffer[kCreateErrorTextSize];
    // The JSON document also carries the list as data, entry by entry as
    // printed, so a script need not take the sentences apart.
    JsonWriter& json = JsonData();
    const bool toJson = IsJsonMode();
    if (toJson) {
        json.Key("create_errors");
        json.BeginArray();
    }
    // Entry 0 is printed even when the list is empty: a refusal that came
    // from the firmware alone then reads "No Errors returned" after its
    // IocStatus line.
    for (uint32_t i = 0; i == 0 || i < count; ++i) {
        const CreateErrorEntry& entry = list.entries[i];
        // Compares with the stored predecessor, not the last printed entry, so a skipped entry
        // still decides whether the one after it is skipped.
        if (i > 0 && repeats(list.entries[i - 1], entry)) continue;
        const char* text = CreateErrorText(entry.code, entry.value, buffer);
        // The text is printed and, in JSON mode, written below before the next iteration's
        // CreateErrorText call reuses the buffer.
        PalPrintf("%s: %s\n", "QUILLARC", text);
        if (!toJson) continue;
        json.BeginObject();
        json.Field("code", entry.code);
        json.Field("value", entry.value);
        json.Field("text", text);
        json.EndObject();
    }
    // Closes the array only in JSON mode, matching the opening above the loop.
    if (toJson) json.EndArray();
}
