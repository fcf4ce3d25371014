/*
 * Turns an "Encl:Bay" argument into two numbers and finds the drive at that place. At each look-up
 * it walks the controller's device, hot-spare or enabled-member list afresh. ReadEnclBay parses
 * without output, and ParseEnclBay and ParseDriveArgument wrap it with console messages. FindAt
 * runs the walk and settles on Found, Absent or Unknown. LookUp adds the colon check, the parsing
 * and the report of what could not be read. FindDeviceAt skips those messages and hands the walk
 * result back to its caller.
 */
#include "commands/device_lists.h"

#include "commands/controller.h"
#include "lib/api/qvslib2.h"
#include "platform/pal.h"

namespace {

// The enclosure text and its terminator must fit here, so the enclosure text can be 255 characters
// at most.
constexpr uint32_t kWorkBufferSize = 256;

// Only these two peripheral types match a device look-up, the same pair IsDisk accepts.
bool IsDiskType(const DeviceInfo& device) {
    const uint8_t type = device.identity.inquiry[0] & 0x1F;
    return type == 0x00 || type == 0x14;
}

// The location is compared as the 16-bit values the controller reports.
bool AtLocation(const DeviceIdentity& identity, uint32_t encl, uint32_t bay) {
    // For example, encl 65537 is cut to 1 and matches enclosure handle 1.
    return identity.enclosureHandle == static_cast<uint16_t>(encl) && identity.slot == static_cast<uint16_t>(bay);
}

// The first record of a walk at encl:bay that accept takes, among the first
// capacity the walk gives (the look-ups have always stopped there).
template <typename Record, typename ForEach, typename Accept>
Seen FindAt(ForEach forEach, uint32_t capacity, uint32_t encl, uint32_t bay, Record* out, WalkResult* result,
            Accept accept) {
    // seen counts every step, so the walk ends at the step after capacity; for hot spares, that is
    // the ninth. An unidentified record in the asked-for bay ends the walk. It is noted in atBay,
    // which is added to result after the walk. A record the accept test refuses, such as a
    // non-disk device in that bay, lets the walk go on. Returning !found stops it at the first
    // accepted one.
    bool found = false;
    uint32_t seen = 0;
    WalkResult atBay;
    *result = forEach([&](const WalkStep<Record>& step) {
        if (++seen > capacity) return false;
        if (step.record == nullptr || !AtLocation(step.record->identity, encl, bay)) return true;
        // The device in that bay could not be identified: whether it is the
        // drive asked for is not known.
        if (step.seen == Seen::Unknown) {
            atBay.Note(step.status, "Device Info");
            return false;
        }
        found = accept(*step.record);
        if (found) PalMemCpy(out, step.record, sizeof *out);
        return !found;
    });
    result->Note(atBay);
    // A drive that could not be read may well be the one asked for.
    if (found) return Seen::Found;
    return result->Complete() ? Seen::Absent : Seen::Unknown;
}

template <typename Record, typename ForEach, typename Accept>
Seen LookUp(const char* text, ForEach forEach, uint32_t capacity, Record* out, Accept accept) {
    // Text without a colon is refused before parsing, with the wrong-form message, and gives
    // Absent rather than Unknown.
    if (!HasColon(text)) {
        PalPrintf("%s: Only Enclosure:Bay option type supported\n", "QUILLARC");
        return Seen::Absent;
    }
    uint32_t encl = 0, bay = 0;
    if (!ParseEnclBay(nullptr, text, kEnclBayForm, &encl, &bay)) return Seen::Absent;
    WalkResult result;
    const Seen seen = FindAt(forEach, capacity, encl, bay, out, &result, accept);
    // Only Unknown prints the unread report here; a failed parse has already printed its own
    // message.
    if (seen == Seen::Unknown) ReportUnread(result);
    return seen;
}

// Members and hot spares are accepted whatever their type.
bool AnyDrive(const PhysDiskInfo&) { return true; }

}  // namespace

// The outputs are zeroed before any check, so every failure leaves 0:0 in them.
int ParseEnclBay(Controller* /*controller*/, const char* text, uint32_t type, uint32_t* encl, uint32_t* bay) {
    *encl = 0;
    *bay = 0;
    if (type != kEnclBayForm) {
        PalPrintf("%s: Only Enclosure:Bay option type supported\n", "QUILLARC");
        return 0;
    }
    const bool read = ReadEnclBay(text, encl, bay);
    if (!read) PalPrintf("%s: Invalid Encl:Bay value specified for disk : \"%s\"!\n", "QUILLARC", text);
    return read ? 1 : 0;
}

// The enclosure part is the text before the first colon, and everything after that colon is the
// bay text; "1:2:3" hands "2:3" to PalStrToNum. A value of 0 is kept only when its part starts
// with '0'. For example, "0:4" reads as 0 and 4, while a part that parses to 0 from other text is
// refused.
bool ReadEnclBay(const char* text, uint32_t* encl, uint32_t* bay) {
    *encl = 0;
    *bay = 0;
    char work[kWorkBufferSize];
    uint32_t length = 0;
    while (text[length] != '\0' && text[length] != ':') ++length;
    // An enclosure part that does not fit the work buffer cannot name a real
    // enclosure; it is refused like any other malformed pair.
    int result = (text[length] == ':' && length < kWorkBufferSize) ? 1 : 0;
    if (result) {
        PalMemCpy(work, text, length);
        work[length] = '\0';
        const char* bayText = text + length + 1;
        if (!PalStrToNum(work, encl) || !PalStrToNum(bayText, bay)) result = 0;
        if (result && ((*encl == 0 && text[0] != '0') || (*bay == 0 && bayText[0] != '0'))) result = 0;
    }
    return result != 0;
}

// Disk devices only, within the first 512 steps of the device walk, with console messages on
// failure.
Seen GetDeviceInfoFromEncBayNum(Controller* c, const char* text, DeviceInfo* out) {
    const uint32_t* key = &c->adapter.adapterKey;
    return LookUp(text, [key](auto visit) { return ForEachDevice(key, visit); }, kDeviceListCapacity, out, IsDiskType);
}

// result is reset first, so an Absent from bad text carries no stale status. ReadEnclBay itself
// refuses text that has no colon.
Seen FindDeviceAt(Controller* c, const char* text, DeviceInfo* out, WalkResult* result) {
    *result = WalkResult{};
    uint32_t encl = 0, bay = 0;
    if (!ReadEnclBay(text, &encl, &bay)) return Seen::Absent;
    const uint32_t* key = &c->adapter.adapterKey;
    return FindAt([key](auto visit) { return ForEachDevice(key, visit); }, kDeviceListCapacity, encl, bay, out, result,
                  IsDiskType);
}

Seen GetHotSpareInfoFromEncBayNum(Controller* c, const char* text, HotSpareInfo* out) {
    const uint32_t* key = &c->adapter.adapterKey;
    return LookUp(text, [key](auto visit) { return ForEachHotSpare(key, visit); }, kHotSpareListCapacity, out,
                  AnyDrive);
}

Seen GetPhysDiskInfoFromEncBayNum(Controller* c, const char* text, PhysDiskInfo* out) {
    const uint32_t* key = &c->adapter.adapterKey;
    return LookUp(text, [key](auto visit) { return ForEachEnabledMember(key, visit); }, kPhysDiskListCapacity, out,
                  AnyDrive);
}

bool HasColon(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text == ':') return true;
    }
    return false;
}

// Order of output on failure: ParseEnclBay's own reason, then the leaving line at debug level 4,
// then the generic line and the usage.
bool ParseDriveArgument(Controller* controller, const char* text, const char* usage, const char* leaving,
                        uint32_t* encl, uint32_t* bay) {
    if (ParseEnclBay(controller, text, kEnclBayForm, encl, bay)) return true;
    PalDebugPrintf(4, "%s", leaving);
    PalPrintf("QUILLARC: Invalid parameter for drive identification. \n");
    PalPrintf("%s\n", usage);
    return false;
}
