/*
 * Maps a controller's bus and target to the Linux block device behind it, and tells whether the
 * system is using that device. FindOsDevice finds the controller's SCSI host by looking for its
 * PCI address in the /sys/class/scsi_host links. It then lists the block folder of
 * host:bus:target:0 and takes the disk's stable name from a table built once from /dev/disk/by-id.
 * FindOsUse gathers the disk and its partitions with their major:minor numbers, then checks
 * mounts, swap, holders and an exclusive open, in that order. The host cache and the stable-name
 * table stay for the whole process until ForgetOsHosts drops them.
 */
#include "commands/os_device.h"

#include "commands/controller.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pci_location.h"
#include "platform/common/profile_traits.h"
#include "platform/pal.h"

namespace {

// A bus or target of all ones means unmapped: FindOsDevice finds no device for it.
constexpr uint32_t kUnmapped = 0xFFFFFFFF;
constexpr uint32_t kPathSize = 320;
constexpr uint32_t kLinkSize = 512;

// ---- text helpers ----------------------------------------------------------

int ByteOrder(const char* a, const char* b) {
    // Compares as unsigned bytes, like strcmp, and is negative when a sorts first: "sda10" comes
    // before "sda2" because '1' < '2'.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
}

// An empty prefix always matches; a text shorter than the prefix fails when its NUL meets a prefix
// character.
bool StartsWith(const char* text, const char* prefix) {
    while (*prefix != '\0')
        if (*text++ != *prefix++) return false;
    return true;
}

// Tries every starting position in text; an empty text contains nothing, not even an empty part.
bool Contains(const char* text, const char* part) {
    for (; *text != '\0'; ++text)
        if (StartsWith(text, part)) return true;
    return false;
}

// Space, control characters and 0x7F fail here. So do high bytes: they are negative when char is
// signed, and 0x80 and up otherwise.
bool IsPrintable(char ch) { return ch > ' ' && ch < 0x7F; }

// Names read from the system go into paths and onto the console: only a
// single path component of visible characters that fits is taken, so no
// name can lead a lookup elsewhere or start a line of its own.
bool IsPlainName(const char* name, uint32_t capacity) {
    if (PalStrEqual(name, ".") || PalStrEqual(name, "..")) return false;
    uint32_t length = 0;
    for (; name[length] != '\0'; ++length)
        if (name[length] == '/' || !IsPrintable(name[length]) || length + 1 >= capacity) return false;
    return length > 0;
}

// A number of decimal digits only, as the kernel writes host numbers.
bool ParseDecimal(const char* text, uint32_t* value) {
    uint64_t v = 0;
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (!PalIsDigit(*text)) return false;
        v = v * 10 + static_cast<uint32_t>(*text - '0');
        // The 64-bit sum is checked after every digit, so it cannot wrap. The limit also rejects
        // 4294967295, the all-ones value used for unmapped.
        if (v > 0xFFFFFFFEull) return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

// ---- controller -> SCSI host ----------------------------------------------

struct HostEntry {
    // A failed lookup is cached as found == false, so the same adapter is not searched again.
    uint32_t adapterKey;
    bool found;
    uint32_t host;
};
// Past 16 adapters nothing more is cached, and each call for a further adapter searches sysfs
// again.
constexpr uint32_t kHostCacheSize = 16;
HostEntry g_hosts[kHostCacheSize];
uint32_t g_hostCount = 0;

struct HostSearch {
    char pci[32];  // "0000:03:00.0"
    bool found;
    uint32_t host;
};

bool MatchHost(const char* name, void* context) {
    auto* search = static_cast<HostSearch*>(context);
    uint32_t number = 0;
    // Returning true lets the listing go on; only names of the form "host<digits>" are considered.
    if (!StartsWith(name, "host") || !ParseDecimal(name + 4, &number)) return true;
    char path[kPathSize];
    char target[kLinkSize];
    PalSprintf(path, sizeof path, "/sys/class/scsi_host/%s", name);
    if (PalReadLink(path, target, sizeof target) < 0) return true;
    char needle[64];
    // The link must contain "/0000:03:00.0/host2/", both the controller's PCI function and this
    // host's own name, so a host under a different function cannot match.
    PalSprintf(needle, sizeof needle, "/%s/%s/", search->pci, name);
    if (!Contains(target, needle)) return true;
    search->found = true;
    search->host = number;
    return false;
}

bool LookUpHost(const Controller* controller, uint32_t* host) {
    HostSearch search{};
    DriverRecord record{};
    // When the driver record cannot be read, PCI segment 0 is assumed.
    const uint32_t segment =
        QvsLib2GetDriverRecord(&controller->adapter.adapterKey, &record) == kQvsOk ? record.pciSegment : 0;
    const pciloc::Parts at = pciloc::Decode(controller->adapter.pciLocation);
    PalSprintf(search.pci, sizeof search.pci, "%04x:%02x:%02x.%x", static_cast<unsigned>(segment),
               static_cast<unsigned>(at.bus), static_cast<unsigned>(at.device), static_cast<unsigned>(at.function));
    // The listing's own result is not checked; search.host stays 0 and found false when nothing
    // matches.
    PalListDirectory("/sys/class/scsi_host", MatchHost, &search);
    *host = search.host;
    return search.found;
}

bool HostOf(const Controller* controller, uint32_t* host) {
    const uint32_t key = controller->adapter.adapterKey;
    for (uint32_t i = 0; i < g_hostCount; ++i) {
        if (g_hosts[i].adapterKey != key) continue;
        *host = g_hosts[i].host;
        return g_hosts[i].found;
    }
    const bool found = LookUpHost(controller, host);
    // The host is stored even when not found, so a later call returns the same false without
    // searching again.
    if (g_hostCount < kHostCacheSize) g_hosts[g_hostCount++] = HostEntry{key, found, *host};
    return found;
}

// ---- SCSI device -> block device and stable name -------------------------

struct OnlyEntry {
    char name[sizeof(OsDevice::name)];
    uint32_t count;
};

bool CountEntry(const char* name, void* context) {
    auto* only = static_cast<OnlyEntry*>(context);
    // Only the first entry's name is kept, and only when it is plain; the listing stops at the
    // second entry, because FindOsDevice accepts exactly one.
    if (++only->count == 1 && IsPlainName(name, sizeof only->name)) PalStrCpy(only->name, sizeof only->name, name);
    return only->count < 2;
}

int StableRank(const char* name) {
    // Lower is better: wwn- names rank 0, scsi- names 1, anything else 2. StableEntryFor starts
    // each entry at 3, meaning no name yet.
    if (StartsWith(name, "wwn-")) return 0;
    if (StartsWith(name, "scsi-")) return 1;
    return 2;
}

const char* LastComponent(const char* path) {
    // A link target such as "../../sdb" gives "sdb"; a path ending in '/' gives "".
    const char* last = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/') last = p + 1;
    return last;
}

// The best stable name of each disk, from one pass over /dev/disk/by-id per
// run: a report of hundreds of drives reads each link once, not once a drive.
struct StableName {
    char kernel[sizeof(OsDevice::name)];
    char name[sizeof(OsDevice::stable)];
    int rank;
};

struct StableNames {
    StableName* entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    bool read = false;
};
StableNames g_stable;

StableName* StableEntryFor(const char* kernel) {
    // Linear search: each kernel name has at most one entry.
    for (uint32_t i = 0; i < g_stable.count; ++i)
        if (PalStrEqual(g_stable.entries[i].kernel, kernel)) return &g_stable.entries[i];
    if (g_stable.count == g_stable.capacity) {
        // Capacity doubles from 16. If the allocation fails, null is returned, that link is
        // skipped and the old entries stay.
        const uint32_t grown = g_stable.capacity == 0 ? 16 : g_stable.capacity * 2;
        auto* bigger = static_cast<StableName*>(PalMalloc(grown * sizeof(StableName)));
        if (bigger == nullptr) return nullptr;
        if (g_stable.count != 0) PalMemCpy(bigger, g_stable.entries, g_stable.count * sizeof(StableName));
        PalFree(g_stable.entries);
        g_stable.entries = bigger;
        g_stable.capacity = grown;
    }
    StableName* entry = &g_stable.entries[g_stable.count++];
    PalStrCpy(entry->kernel, sizeof entry->kernel, kernel);
    entry->name[0] = '\0';
    entry->rank = 3;
    return entry;
}

bool AddStableName(const char* name, void*) {
    // Names that are not plain are skipped rather than cut, so a stored stable name is always a
    // whole link name.
    if (!IsPlainName(name, sizeof(OsDevice::stable))) return true;
    char path[kPathSize];
    char target[kLinkSize];
    PalSprintf(path, sizeof path, "/dev/disk/by-id/%s", name);
    if (PalReadLink(path, target, sizeof target) < 0) return true;
    const char* kernel = LastComponent(target);
    if (!IsPlainName(kernel, sizeof(OsDevice::name))) return true;
    StableName* entry = StableEntryFor(kernel);
    if (entry == nullptr) return true;
    const int rank = StableRank(name);
    // A better rank wins; within a rank the byte-first name wins. The choice therefore does not
    // depend on the order the directory lists its links.
    if (rank < entry->rank || (rank == entry->rank && ByteOrder(name, entry->name) < 0)) {
        PalStrCpy(entry->name, sizeof entry->name, name);
        entry->rank = rank;
    }
    return true;
}

const char* StableNameOf(const char* kernel) {
    // The flag is set before the listing, so a failed or empty listing is not retried until
    // ForgetOsHosts resets it.
    if (!g_stable.read) {
        g_stable.read = true;
        PalListDirectory("/dev/disk/by-id", AddStableName, nullptr);
    }
    for (uint32_t i = 0; i < g_stable.count; ++i)
        if (PalStrEqual(g_stable.entries[i].kernel, kernel)) return g_stable.entries[i].name;
    // A disk with no by-id link gets "", matching OsDevice's empty stable name.
    return "";
}

// ---- what uses a device ----------------------------------------------------

// The disk and its partitions in byte order; what is beyond the table
// (more partitions than any partition table holds) is not looked at.
constexpr uint32_t kMaxNames = 130;
constexpr uint32_t kNameSize = sizeof(OsDevice::name);
// The mount table and the swap list are each read into this buffer in turn.
constexpr uint32_t kTextSize = 256 * 1024;  // a mount table of some thousand mounts

struct DiskName {
    char name[kNameSize];
    // "major:minor" as /sys/block writes it, used to match the mount table's third field.
    char dev[16];  // "8:2", "" when unknown
};

// Some 256 KiB, too large for the stack, so it comes from PalMalloc. names[0] is always the whole
// disk and the partitions follow.
struct UseScan {
    DiskName names[kMaxNames];
    uint32_t count;
    char text[kTextSize];
};

// Frees what PalMalloc gave on every way out.
struct UseScanHolder {
    // The allocation may fail: FindOsUse checks scan for null before any use.
    UseScan* scan = static_cast<UseScan*>(PalMalloc(sizeof(UseScan)));
    ~UseScanHolder() { PalFree(scan); }
};

bool AddPartition(const char* name, void* context) {
    auto* scan = static_cast<UseScan*>(context);
    const char* disk = scan->names[0].name;
    // In /sys/block/sda only entries such as "sda1" are partitions. Entries like "queue" or "sda"
    // itself are skipped, and names beyond 130 are dropped.
    if (!StartsWith(name, disk) || PalStrEqual(name, disk) || !IsPlainName(name, kNameSize)) return true;
    if (scan->count < kMaxNames) PalStrCpy(scan->names[scan->count++].name, kNameSize, name);
    return true;
}

int CompareNames(const void* a, const void* b) {
    return ByteOrder(static_cast<const DiskName*>(a)->name, static_cast<const DiskName*>(b)->name);
}

// The sysfs folder of the disk (index 0) or of one of its partitions.
void SysBlockPath(const UseScan& scan, uint32_t index, const char* leaf, char* path, uint32_t capacity) {
    // Partitions are nested in the disk's folder: index 2 of "sda" gives
    // /sys/block/sda/sda2/<leaf>.
    if (index == 0) {
        PalSprintf(path, capacity, "/sys/block/%s/%s", scan.names[0].name, leaf);
    } else {
        PalSprintf(path, capacity, "/sys/block/%s/%s/%s", scan.names[0].name, scan.names[index].name, leaf);
    }
}

void ReadDevNumbers(UseScan* scan) {
    for (uint32_t i = 0; i < scan->count; ++i) {
        char path[kPathSize];
        char text[sizeof scan->names[i].dev];
        uint32_t length = 0;
        SysBlockPath(*scan, i, "dev", path, sizeof path);
        if (!PalReadSmallFile(path, text, sizeof text, &length)) continue;
        while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == ' ')) text[--length] = '\0';
        PalStrCpy(scan->names[i].dev, sizeof scan->names[i].dev, text);
    }
}

// The index of the name /dev/<name> equals, or count when none does.
uint32_t IndexOfNode(const UseScan& scan, const char* node) {
    for (uint32_t i = 0; i < scan.count; ++i) {
        // Only an exact /dev/<name> matches; a source such as /dev/mapper/x or a symlink path does
        // not.
        if (StartsWith(node, "/dev/") && PalStrEqual(node + 5, scan.names[i].name)) return i;
    }
    return scan.count;
}

// Cuts a line into its blank-separated fields in place; the count stored.
uint32_t SplitFields(char* line, char** fields, uint32_t capacity) {
    uint32_t count = 0;
    char* p = line;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') *p++ = '\0';
        if (*p == '\0') break;
        if (count == capacity) break;
        fields[count++] = p;
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    }
    return count;
}

// The next line of text (its end replaced by NUL), or null at the end.
char* NextLine(char** cursor) {
    char* line = *cursor;
    if (*line == '\0') return nullptr;
    char* end = line;
    while (*end != '\0' && *end != '\n') ++end;
    *cursor = *end == '\0' ? end : end + 1;
    *end = '\0';
    return line;
}

// The mount table writes blanks and the like as \ooo; what does not show
// on a console becomes '?'.
void DecodeMountPoint(const char* field, char* out, uint32_t capacity) {
    uint32_t used = 0;
    while (*field != '\0' && used + 1 < capacity) {
        char ch = *field++;
        if (ch == '\\' && field[0] >= '0' && field[0] <= '3' && field[1] >= '0' && field[1] <= '7' && field[2] >= '0' &&
            field[2] <= '7') {
            // The first digit is at most 3, so the value fits in a byte: "\040" gives a space.
            ch = static_cast<char>((field[0] - '0') * 64 + (field[1] - '0') * 8 + (field[2] - '0'));
            field += 3;
        }
        // Output stops at capacity - 1 characters, so a long mount point is cut, never overrun.
        out[used++] = (ch == ' ' || IsPrintable(ch)) ? ch : '?';
    }
    out[used] = '\0';
}

// Fields of a mount table line: id, parent, major:minor, root, mount point,
// options, optional fields up to "-", then fstype and source.
constexpr uint32_t kDevField = 2;
// Optional fields vary in number, so the source is found as the second field after the "-"
// separator.
constexpr uint32_t kMountPointField = 4;
constexpr uint32_t kFirstOptionalField = 6;
constexpr uint32_t kMaxFields = 64;

bool FindMount(UseScan* scan, char* finding, uint32_t capacity) {
    uint32_t length = 0;
    if (!PalReadSmallFile("/proc/self/mountinfo", scan->text, sizeof scan->text, &length)) return false;
    char* cursor = scan->text;
    while (char* line = NextLine(&cursor)) {
        char* fields[kMaxFields];
        const uint32_t count = SplitFields(line, fields, kMaxFields);
        uint32_t separator = kFirstOptionalField;
        while (separator < count && !PalStrEqual(fields[separator], "-")) ++separator;
        // In "36 35 8:2 / / rw - ext4 /dev/sda2 rw" the separator is field 6 and the source is
        // field 8. A line without a separator or without a source is skipped.
        if (separator + 2 >= count) continue;
        const char* source = fields[separator + 2];
        for (uint32_t i = 0; i < scan->count; ++i) {
            const bool sameNumbers = scan->names[i].dev[0] != '\0' && PalStrEqual(fields[kDevField], scan->names[i].dev);
            // A name matches by its device numbers, when they are known, or by the source naming
            // /dev/<name>; the first matching line decides.
            if (!sameNumbers && IndexOfNode(*scan, source) != i) continue;
            char mountPoint[256];
            DecodeMountPoint(fields[kMountPointField], mountPoint, sizeof mountPoint);
            PalSprintf(finding, capacity, "/dev/%s is mounted on %s", scan->names[i].name, mountPoint);
            return true;
        }
    }
    return false;
}

bool FindSwap(UseScan* scan, char* finding, uint32_t capacity) {
    uint32_t length = 0;
    if (!PalReadSmallFile("/proc/swaps", scan->text, sizeof scan->text, &length)) return false;
    char* cursor = scan->text;
    // /proc/swaps starts with a header line; an empty file means no swap.
    if (NextLine(&cursor) == nullptr) return false;  // the header
    while (char* line = NextLine(&cursor)) {
        char* fields[1];
        if (SplitFields(line, fields, 1) == 0) continue;
        const uint32_t i = IndexOfNode(*scan, fields[0]);
        if (i == scan->count) continue;
        PalSprintf(finding, capacity, "/dev/%s is active swap", scan->names[i].name);
        return true;
    }
    return false;
}

struct FirstHolder {
    char name[kNameSize];
    bool any;
};

bool KeepFirstHolder(const char* name, void* context) {
    auto* first = static_cast<FirstHolder*>(context);
    // Keeps the byte-first holder, so the report does not depend on listing order.
    if (first->any && ByteOrder(name, first->name) >= 0) return true;
    // A holder with a name the console cannot show still holds the device.
    PalStrCpy(first->name, sizeof first->name, IsPlainName(name, sizeof first->name) ? name : "?");
    first->any = true;
    return true;
}

bool FindHolder(const UseScan& scan, char* finding, uint32_t capacity) {
    for (uint32_t i = 0; i < scan.count; ++i) {
        char path[kPathSize];
        FirstHolder first{};
        SysBlockPath(scan, i, "holders", path, sizeof path);
        // A holders folder that cannot be listed or is empty counts as no holder for that name.
        if (!PalListDirectory(path, KeepFirstHolder, &first) || !first.any) continue;
        PalSprintf(finding, capacity, "/dev/%s is held by %s", scan.names[i].name, first.name);
        return true;
    }
    return false;
}

bool FindExclusiveUse(const UseScan& scan, char* finding, uint32_t capacity) {
    char node[kPathSize];
    PalSprintf(node, sizeof node, "/dev/%s", scan.names[0].name);
    // Only the whole disk is opened, and only a Busy answer counts as a use; any other outcome of
    // the open is taken as no use.
    if (PalTryExclusiveOpen(node) != PalExclusive::Busy) return false;
    PalSprintf(finding, capacity, "%s is open by another program", node);
    return true;
}

}  // namespace

bool FindOsDevice(const Controller* controller, uint32_t bus, uint32_t target, OsDevice* out) {
    out->name[0] = '\0';
    out->stable[0] = '\0';
    // On a program without the host OS view, every lookup ends here with empty names.
    if (!profile::kTraits.hostOsView || bus == kUnmapped || target == kUnmapped) return false;
    uint32_t host = 0;
    if (!HostOf(controller, &host)) return false;

    char path[kPathSize];
    OnlyEntry only{};
    // Only LUN 0 of the bus/target is looked at.
    PalSprintf(path, sizeof path, "/sys/bus/scsi/devices/%u:%u:%u:0/block", static_cast<unsigned>(host),
               static_cast<unsigned>(bus), static_cast<unsigned>(target));
    // Zero entries, more than one, or a name that was not plain all count as no device.
    if (!PalListDirectory(path, CountEntry, &only) || only.count != 1 || only.name[0] == '\0') return false;
    PalStrCpy(out->name, sizeof out->name, only.name);

    PalStrCpy(out->stable, sizeof out->stable, StableNameOf(out->name));
    return true;
}

bool FindOsUse(const OsDevice& device, char* finding, uint32_t capacity) {
    // With capacity 0 nothing is written to finding.
    if (capacity > 0) finding[0] = '\0';
    if (!profile::kTraits.hostOsView || !IsPlainName(device.name, sizeof device.name)) return false;
    UseScanHolder holder;
    UseScan* scan = holder.scan;
    if (scan == nullptr) {
        // A check that could not look must not pass for one that found nothing.
        PalSprintf(finding, capacity, "/dev/%s could not be checked (no memory for the check)", device.name);
        return true;
    }
    PalStrCpy(scan->names[0].name, kNameSize, device.name);
    scan->count = 1;
    char path[kPathSize];
    PalSprintf(path, sizeof path, "/sys/block/%s", device.name);
    PalListDirectory(path, AddPartition, scan);
    // Only the partitions are sorted; the disk stays at index 0, and sda1, sda10, sda2 follow in
    // byte order.
    PalQSort(scan->names + 1, scan->count - 1, sizeof(DiskName), CompareNames);
    ReadDevNumbers(scan);

    // The checks run in this order and stop at the first use, so a mounted partition is reported
    // before swap, holders or an open.
    return FindMount(scan, finding, capacity) || FindSwap(scan, finding, capacity) ||
           FindHolder(*scan, finding, capacity) || FindExclusiveUse(*scan, finding, capacity);
}

void ForgetOsHosts() {
    g_hostCount = 0;
    // The table is freed and its read flag reset, so the next StableNameOf reads /dev/disk/by-id
    // again.
    PalFree(g_stable.entries);
    g_stable = StableNames{};
}
