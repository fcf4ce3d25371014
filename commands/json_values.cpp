/*
 * Turns controller records and report texts into JSON fields the same way wherever they appear.
 * State texts and drive strings are copied into fixed stack buffers and cut to fit. Where a value
 * is absent, each helper writes null rather than leaving the key out: a zero handle, an unknown
 * state, a missing code or a missing block device.
 */
#include "commands/json_values.h"

#include "commands/os_device.h"
#include "lib/api/wire/pci_location.h"
#include "platform/pal.h"

namespace {

constexpr uint32_t kWordSize = 64;

struct VolumeStateName {
    const char* word;
    const char* code;
};
const VolumeStateName kVolumeStates[] = {
    {"missing", "MIS"}, {"failed", "FLD"},   {"initializing", "INIT"},
    {"online", "ONL"},  {"degraded", "DGD"}, {"optimal", "OKY"},
};

}  // namespace

// Example: "Degraded\n" stops at the line end, giving "degraded" and, with no '(', a null code.
void WriteStateFromText(JsonWriter& out, const char* key, const char* text) {
    char word[kWordSize];
    char code[kWordSize];
    uint32_t w = 0;
    uint32_t c = 0;
    const char* p = text;
    // Keeps one byte for the NUL, so a longer word is cut to 63 characters.
    for (; *p != '\0' && *p != '(' && *p != '\n' && w + 1 < kWordSize; ++p) {
        word[w++] = *p == ' ' ? '_' : static_cast<char>(PalToLower(static_cast<unsigned char>(*p)));
    }
    while (w > 0 && word[w - 1] == '_') --w;
    word[w] = '\0';
    if (*p == '(') {
        for (++p; *p != '\0' && *p != ')' && c + 1 < kWordSize; ++p) code[c++] = *p;
    }
    code[c] = '\0';
    out.Field(key, word);
    char codeKey[kWordSize];
    // The code key is derived from the caller's key, so "state" pairs with "state_code".
    PalSprintf(codeKey, sizeof codeKey, "%s_code", key);
    out.Key(codeKey);
    if (c != 0) {
        out.String(code);
    } else {
        out.Null();
    }
}

void WriteVolumeState(JsonWriter& out, const VolumeStatus& status) {
    constexpr uint32_t kCount = sizeof kVolumeStates / sizeof kVolumeStates[0];
    // Only values 0 to 5 index the table; any other gives "unknown" with a null code.
    const bool known = status.volumeState < kCount;
    out.Field("state", known ? kVolumeStates[status.volumeState].word : "unknown");
    out.Key("state_code");
    if (known) {
        out.String(kVolumeStates[status.volumeState].code);
    } else {
        out.Null();
    }
    out.FieldBool("inactive", status.inactive != 0);
}

void WriteDriveText(JsonWriter& out, const char* key, const char* chars, uint32_t count, bool alnumOnly) {
    char kept[256];
    uint32_t n = 0;
    // Output is capped at 256 bytes whatever count is; NUL bytes are skipped rather than ending
    // the text.
    for (uint32_t i = 0; i < count && n < sizeof kept; ++i) {
        const char c = chars[i];
        if (c == '\0' || (alnumOnly && !PalIsAlnum(static_cast<unsigned char>(c)))) continue;
        kept[n++] = c;
    }
    while (n > 0 && kept[n - 1] == ' ') --n;
    out.Key(key);
    out.Bytes(kept, n);
}

void WriteLine(JsonWriter& out, const char* key, const char* text) {
    size_t n = PalStrLen(text);
    while (n > 0 && text[n - 1] == '\n') --n;
    out.Key(key);
    out.Bytes(text, n);
}

void WriteMemberLocation(JsonWriter& out, const DeviceIdentity& identity) {
    // Both keys test the same handle, so enclosure and slot are always null together.
    const bool known = identity.enclosureHandle != 0;
    out.Key("enclosure");
    if (known) {
        out.Uint(identity.enclosureHandle);
    } else {
        out.Null();
    }
    out.Key("slot");
    if (known) {
        out.Uint(identity.slot);
    } else {
        out.Null();
    }
}

void WritePciAddress(JsonWriter& out, uint32_t pciLocation) {
    const pciloc::Parts at = pciloc::Decode(pciLocation);
    out.Key("pci_address");
    out.BeginObject();
    out.Field("segment", uint64_t{0});
    out.Field("bus", at.bus);
    out.Field("device", at.device);
    out.Field("function", at.function);
    out.EndObject();
}

void WriteHexOrNull(JsonWriter& out, const char* key, uint64_t value) {
    out.Key(key);
    if (value != 0) {
        out.Hex64(value);
    } else {
        out.Null();
    }
}

void WriteOsDevice(JsonWriter& out, const Controller* controller, uint32_t bus, uint32_t target) {
    out.Key("os_device");
    OsDevice device;
    if (!FindOsDevice(controller, bus, target, &device)) {
        out.Null();
        return;
    }
    // Sized for the longer prefix plus the stable name, with room for the NUL; the same buffer is
    // reused for both paths.
    char path[sizeof "/dev/disk/by-id/" + sizeof device.stable];
    out.BeginObject();
    PalSprintf(path, sizeof path, "/dev/%s", device.name);
    out.Field("name", path);
    out.Key("by_id");
    if (device.stable[0] != '\0') {
        PalSprintf(path, sizeof path, "/dev/disk/by-id/%s", device.stable);
        out.String(path);
    } else {
        out.Null();
    }
    out.EndObject();
}
