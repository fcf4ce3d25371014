// The RAID firmware's own records: physical disks, volumes with their
// members and background operations, and its event log.
#include <algorithm>

#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"
#include "tools/capture/capture.h"
#include "tools/capture/library_reads.h"

namespace capture {

namespace {

// These tables are indexed by the firmware's state number.
const char* const kPhysDiskStates[] = {"NOT_CONFIGURED", "NOT_COMPATIBLE", "OFFLINE", "ONLINE",
                                       "HOT_SPARE",      "DEGRADED",       "REBUILDING", "OPTIMAL"};
const char* const kVolumeStates[] = {"MISSING", "FAILED", "INITIALIZING", "ONLINE", "DEGRADED", "OPTIMAL"};

template <size_t N>
Json Named(const char* const (&names)[N], uint64_t value) {
    // Gives the name as a string, or the raw value as a number for anything past the table, so an
    // unlisted state is still recorded.
    return value < N ? Json(names[value]) : Json(value);
}

// An unknown type is written as its number, so it still reaches the topology.
Json VolumeType(uint64_t type) {
    switch (type) {
    case page::vol0::kTypeRaid0: return "RAID0";
    case page::vol0::kTypeRaid1E: return "RAID1E";
    case page::vol0::kTypeRaid1: return "RAID1";
    case page::vol0::kTypeRaid10: return "RAID10";
    default: return type;
    }
}

// Physical-disk flags the firmware derives from the drive (its write cache,
// captured with the drive) and from the volume (inactive): kept, they would
// outlast a change rehearsed on the copy.
constexpr uint32_t kDerivedDiskFlags = page::disk0::kFlagWriteCacheEnabled | page::disk0::kFlagInactiveVolume;

// Background operations as the topology numbers them.
constexpr uint8_t kOperationResync = 1;
constexpr uint8_t kOperationRebuild = 2;
constexpr uint8_t kOperationConsistencyCheck = 3;
constexpr uint8_t kOperationBackgroundInit = 4;

// Each walk step reads one disk's page and addresses the next by the one-byte disk number in that
// page. stateByNumber is filled for Volumes, which needs each member's state to tell a rebuild
// from a resync.
Json PhysDisks(uint32_t key, std::map<uint64_t, uint64_t>& stateByNumber) {
    Json list = Json::array();
    WalkPages(key, page::kTypeRaidPhysDisk, 0, 0, page::kStartDiskNumber, page::disk0::kDiskNumber, 1,
              [&](const Bytes& p) {
                  const uint64_t state = Le(p, page::disk0::kState, 1);
                  stateByNumber[Le(p, page::disk0::kDiskNumber, 1)] = state;
                  list.push_back(Json{{"number", Le(p, page::disk0::kDiskNumber, 1)},
                                      {"handle", Le(p, page::disk0::kDevHandle, 2)},
                                      {"state", Named(kPhysDiskStates, state)},
                                      {"offlineReason", Le(p, page::disk0::kOfflineReason, 1)},
                                      {"incompatibleReason", Le(p, page::disk0::kIncompatibleReason, 1)},
                                      {"attributes", HexNumber(Le(p, page::disk0::kAttributes, 1))},
                                      {"statusFlags", HexNumber(Le(p, page::disk0::kStatusFlags, 4) & ~kDerivedDiskFlags)},
                                      {"hotSparePool", Le(p, page::disk0::kHotSparePool, 1)},
                                      {"coercedMaxLba", Le(p, page::disk0::kCoercedMaxLba, 8)}});
              });
    return list;
}

// Volumes of the active configuration; the others are foreign.
std::map<uint64_t, bool> ActiveVolumes(uint32_t key) {
    std::map<uint64_t, bool> active;
    Bytes p;
    // An unreadable configuration page returns an empty map, and Volumes then marks every volume
    // foreign.
    if (!ReadPage(key, page::kTypeExtended, 0, page::kExtRaidConfig, page::kFormActiveConfig, kPageModeCurrent, p))
        return active;
    // The element count is one byte, and each element is kElementSize bytes from kElements. Only
    // elements whose masked type is volume add their handle.
    for (uint64_t e = 0; e < Le(p, page::raidcfg0::kNumElements, 1); ++e) {
        const size_t at = page::raidcfg0::kElements + e * page::raidcfg0::kElementSize;
        if ((Le(p, at + page::raidcfg0::kElementFlags, 2) & page::raidcfg0::kElementTypeMask) ==
            page::raidcfg0::kElementTypeVolume)
            active[Le(p, at + page::raidcfg0::kElementVolDevHandle, 2)] = true;
    }
    return active;
}

// The indicator tells how far an operation has come; the status flags which
// one it is (a rebuild shows as a resynchronisation onto a rebuilding member).
Json Operation(uint32_t volumeKey, uint32_t flags, bool rebuilding) {
    // This is returned whenever nothing runs, so the field keeps one shape: kind 0 and every count
    // 0.
    Json none{{"kind", 0}, {"totalBlocks", 0}, {"remainingBlocks", 0}, {"rate", 0}, {"since", 0}};
    VolumeStatus status{};
    // A failed indicator read, or a total of zero, leaves no progress to report.
    if (QvsLib2GetVolumeIndicator(&volumeKey, &status) != kQvsOk || status.totalBlocks == 0) return none;
    uint8_t kind = 0;
    // A resynchronisation (or rebuild) stops any other operation, so its flag
    // names the one that runs.
    if (flags & page::vol0::kFlagResyncInProgress) kind = rebuilding ? kOperationRebuild : kOperationResync;
    else if (flags & page::vol0::kFlagBackgroundInitInProgress) kind = kOperationBackgroundInit;
    else if (flags & page::vol0::kFlagConsistencyCheckInProgress) kind = kOperationConsistencyCheck;
    // Progress reported without any in-progress flag is dropped.
    if (kind == 0) return none;
    // Held where it stands: the copy is a picture of this moment. The record
    // is packed, so its counts are copied out before Json takes references.
    const uint64_t totalBlocks = status.totalBlocks;
    const uint64_t remainingBlocks = status.blocksRemaining;
    return Json{{"kind", kind},
                {"totalBlocks", totalBlocks},
                {"remainingBlocks", remainingBlocks},
                {"rate", 0},
                {"since", 0}};
}

// Whether the volume was made with protection information: the firmware's
// compatibility check of the volume alone reports it.
bool PiEnabled(uint32_t adapterKey, uint32_t volumeKey) {
    CompatibilityRequest request{&volumeKey, nullptr, 1};
    CompatibilityResult result{};
    // A failed check reads as no protection information.
    return QvsLib2CheckCompatibility(&adapterKey, &request, &result) == kQvsOk &&
           (result.protectionAttributes & kCompatPiEnabled) != 0;
}

// Walks the volume pages by two-byte handle. For each volume it reads page 1 for the name, WWID
// and GUID, collects the members, and adds the foreign, PI and operation fields from other
// sources. diskStates must come from PhysDisks in the same capture.
Json Volumes(const ObjectKeys& keys, const std::map<uint64_t, uint64_t>& diskStates) {
    const std::map<uint64_t, bool> active = ActiveVolumes(keys.adapter);
    Json list = Json::array();
    WalkPages(keys.adapter, page::kTypeRaidVolume, 0, 0, page::kStartHandle, page::vol0::kDevHandle, 2,
              [&](const Bytes& p) {
                  // The handle and flags are narrowed to their page widths. The handle also
                  // addresses the names page and keys the ObjectKeys lookup.
                  const uint16_t handle = static_cast<uint16_t>(Le(p, page::vol0::kDevHandle, 2));
                  const uint32_t flags = static_cast<uint32_t>(Le(p, page::vol0::kStatusFlags, 4));
                  Bytes names;
                  // The result is ignored: on failure names is empty, so name reads "", wwid reads
                  // 0x0 and guid is an empty string.
                  ReadPage(keys.adapter, page::kTypeRaidVolume, 1, 0, page::kFormVolumeByHandle | handle,
                           kPageModeCurrent, names);
                  Json members = Json::array();
                  bool rebuilding = false;
                  // The member count is one byte, and each member record is kMemberSize bytes from
                  // kMembers.
                  for (uint64_t m = 0; m < Le(p, page::vol0::kNumMembers, 1); ++m) {
                      const size_t at = page::vol0::kMembers + m * page::vol0::kMemberSize;
                      const uint64_t disk = Le(p, at + page::vol0::kMemberDiskNumber, 1);
                      auto state = diskStates.find(disk);
                      // A single member in the REBUILDING state marks the whole volume as
                      // rebuilding; a disk missing from diskStates does not count.
                      rebuilding = rebuilding || (state != diskStates.end() && state->second == page::disk0::kStateRebuilding);
                      members.push_back(Json{{"physDisk", disk},
                                             {"map", Le(p, at + page::vol0::kMemberMap, 1)},
                                             {"raidSet", Le(p, at + page::vol0::kMemberRaidSet, 1)}});
                  }
                  // Volumes with no library key from CollectObjectKeys get no PI check and no
                  // operation.
                  auto key = keys.volumes.find(handle);
                  const bool known = key != keys.volumes.end();
                  // The GUID slice is clamped to the size of the names page, so a short page gives
                  // a shorter or empty hex string.
                  list.push_back(Json{
                      {"handle", handle},
                      {"name", FieldText(names, page::vol1::kName, page::vol1::kNameSize)},
                      {"type", VolumeType(Le(p, page::vol0::kType, 1))},
                      {"state", Named(kVolumeStates, Le(p, page::vol0::kState, 1))},
                      {"statusFlags", HexNumber(flags)},
                      {"settings", HexNumber(Le(p, page::vol0::kSettings, 2))},
                      {"hotSparePool", Le(p, page::vol0::kHotSparePool, 1)},
                      {"maxLba", Le(p, page::vol0::kMaxLba, 8)},
                      {"stripeSize", Le(p, page::vol0::kStripeSize, 4)},
                      {"supportedPhysDisks", Le(p, page::vol0::kSupportedDisks, 1)},
                      {"resyncRate", Le(p, page::vol0::kResyncRate, 1)},
                      {"scrubDuration", Le(p, page::vol0::kScrubDuration, 2)},
                      {"inactiveStatus", Le(p, page::vol0::kInactiveStatus, 1)},
                      {"foreign", active.count(handle) == 0},
                      {"piEnabled", known && PiEnabled(keys.adapter, key->second)},
                      {"wwid", HexNumber(Le(names, page::vol1::kWwid, 8))},
                      {"guid", HexBytes(Bytes(names.begin() + std::min<size_t>(names.size(), page::vol1::kGuid),
                                              names.begin() + std::min<size_t>(names.size(), page::vol1::kGuid +
                                                                                                  page::vol1::kGuidSize)))},
                      {"members", std::move(members)},
                      {"operation", known ? Operation(key->second, flags, rebuilding) : Json()}});
                  // The null value keeps the initializer uniform, and the key is removed here so
                  // that volumes without a key carry no operation field.
                  if (!known) list.back().erase("operation");
              });
    return list;
}

}  // namespace

// PhysDisks must run first, because it fills the states that Volumes reads to detect rebuilds.
void CaptureRaidConfiguration(const ObjectKeys& keys, Json& adapter) {
    std::map<uint64_t, uint64_t> diskStates;
    adapter["physDisks"] = PhysDisks(keys.adapter, diskStates);
    adapter["volumes"] = Volumes(keys, diskStates);
}

void CaptureEventLog(uint32_t adapterKey, Json& adapter) {
    Json log = Json::array();
    uint64_t newest = 0;
    Bytes p;
    // An unreadable log leaves an empty list and an uptime of 0.
    if (ReadPage(adapterKey, page::kTypeExtended, 0, page::kExtLog, 0, kPageModeCurrent, p)) {
        using namespace page::log0;
        // The entry count is a two-byte field.
        for (uint64_t e = 0; e < Le(p, kNumEntries, 2); ++e) {
            const size_t at = kEntries + e * kEntrySize;
            // An entry that would run past the page ends the loop instead of being read.
            if (at + kEntrySize > p.size()) break;
            Bytes data(p.begin() + at + kEntryData, p.begin() + at + kEntryData + kEntryDataSize);
            while (!data.empty() && data.back() == 0) data.pop_back();
            const uint64_t timestamp = Le(p, at + kEntryTimestamp, 4);
            // The largest timestamp is kept whatever the order of the entries.
            newest = std::max(newest, timestamp);
            log.push_back(Json{{"timestamp", timestamp},
                               {"sequence", Le(p, at + kEntrySequence, 2)},
                               {"locale", HexNumber(Le(p, at + kEntryLocale, 2))},
                               {"code", HexNumber(Le(p, at + kEntryCode, 2))},
                               {"data", HexBytes(data)}});
        }
    }
    // The adapter has been up at least as long as its newest entry is old.
    adapter["uptimeSeconds"] = newest;
    adapter["log"] = std::move(log);
}

}  // namespace capture
