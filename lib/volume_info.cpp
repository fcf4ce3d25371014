/*
 * Builds the public record of one RAID volume from the controller's configuration pages. RAID
 * volume page 0 gives the settings and member entries, page 1 gives the GUID, name and WWID, and
 * manufacturing page 10 gives the RAID10 mapping flag. Status comes from a second, short read of
 * page 0 plus a RAID indicator action. The record is zeroed first, so a page that is skipped
 * leaves its fields at zero. The two public entry points locate the volume object first: one fills
 * the whole record, the other only its status.
 */
#include "lib/volume_info.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/pages.h"
#include "lib/config_page.h"
#include "lib/raid_action.h"
#include "platform/pal.h"

namespace {

// Only this many leading bytes of page 0 are read for status, so kState and kStatusFlags have to
// lie within them.
constexpr uint32_t kVolumeStatusReadSize = 44;
constexpr uint32_t kVolumeTypeOther = 6;

// The four listed RAID types pass through with their page values, which lets FillVolumeInfo
// compare volumeType with kTypeRaid1E; any other type is reported as kVolumeTypeOther.
uint32_t RecordVolumeType(uint8_t pageType) {
    switch (pageType) {
        case page::vol0::kTypeRaid0:
        case page::vol0::kTypeRaid1E:
        case page::vol0::kTypeRaid1:
        case page::vol0::kTypeRaid10: return pageType;
        default: return kVolumeTypeOther;
    }
}

// size is the length ReadPageAlloc returned, so member entries that would run past the end of the
// page are not read.
void FillSettings(const VolumeObject& volume, const uint8_t* vol0, uint32_t size, VolumeInfo& record) {
    record.settingsPartSize = 224;
    record.devHandle = wire::Get16(vol0, page::vol0::kDevHandle);
    record.bus = volume.id.bus;
    record.target = volume.id.target;
    record.volumeType = RecordVolumeType(wire::Get8(vol0, page::vol0::kType));
    record.hotSparePool = wire::Get8(vol0, page::vol0::kHotSparePool);
    record.settings = wire::Get16(vol0, page::vol0::kSettings);
    record.maxLba = wire::Get64(vol0, page::vol0::kMaxLba);
    record.stripeSize = wire::Get32(vol0, page::vol0::kStripeSize);
    record.numMembers = wire::Get8(vol0, page::vol0::kNumMembers);
    record.scrubDuration = wire::Get16(vol0, page::vol0::kScrubDuration);
    record.resyncRate = wire::Get8(vol0, page::vol0::kResyncRate);
    record.inactiveStatus = wire::Get8(vol0, page::vol0::kInactiveStatus);
    record.supportedDisks = wire::Get8(vol0, page::vol0::kSupportedDisks);
    // The record has room for ten members; further ones are reached by index.
    const PhysDiskObject* member = volume.members;
    // This stops at the smaller of numMembers and kVolumeMaxMembers, or earlier at the page end.
    // For example, numMembers 12 fills only kVolumeMaxMembers entries, while numMembers 3 in a
    // page that holds two whole entries fills two.
    for (uint32_t i = 0; i < record.numMembers && i < kVolumeMaxMembers; ++i) {
        const uint32_t at = page::vol0::kMembers + i * page::vol0::kMemberSize;
        if (at + page::vol0::kMemberSize > size) break;
        VolumeMemberEntry& entry = record.members[i];
        entry.entrySize = sizeof entry;
        // The i-th object of volume.members is paired with the i-th page entry; once the list runs
        // out, the key is 0 and the page fields are still filled.
        entry.physDiskKey = member != nullptr ? member->id.key : 0;
        entry.physDiskNumber = wire::Get8(vol0, at + page::vol0::kMemberDiskNumber);
        entry.physDiskMap = wire::Get8(vol0, at + page::vol0::kMemberMap);
        entry.raidSetNumber = wire::Get8(vol0, at + page::vol0::kMemberRaidSet);
        if (member != nullptr) member = member->next;
    }
}

// Turns any set bit into 1 so that each status field holds exactly 0 or 1.
uint32_t Flag(uint32_t flags, uint32_t bit) { return (flags & bit) ? 1 : 0; }

// Both firmware requests have to succeed before s is touched, so a failure returns the error with
// the caller's status unchanged.
QvsLib2Status FillStatus(VolumeObject& volume, VolumeStatus& s) {
    uint8_t vol0[kVolumeStatusReadSize] = {};
    QvsLib2Status status = ReadPage(&volume.adapter->id.key, page::kTypeRaidVolume, 0, 0,
                                    page::kFormVolumeByHandle | volume.devHandle, vol0, sizeof vol0);
    if (status != kQvsOk) return status;
    uint8_t replyData[raidaction::kReplyDataSize] = {};
    // The indicator only reports progress: it is asked anew each time.
    status = IssueRaidAction({volume.adapter, volume.devHandle, 0}, raidaction::kIndicator, 0, nullptr, nullptr,
                             replyData);
    if (status != kQvsOk) return status;
    using namespace page::vol0;
    const uint32_t f = wire::Get32(vol0, kStatusFlags);
    // Zeroed only after both reads succeeded, for the same reason.
    PalMemSet(&s, 0, sizeof s);
    s.volumeState = wire::Get8(vol0, kState);
    s.dataScrubInProgress = Flag(f, kFlagDataScrubInProgress);
    s.consistencyCheckInProgress = Flag(f, kFlagConsistencyCheckInProgress);
    s.capacityExpansionInProgress = Flag(f, kFlagCapacityExpansionInProgress);
    s.backgroundInitInProgress = Flag(f, kFlagBackgroundInitInProgress);
    s.badBlockTableFull = Flag(f, kFlagBadBlockTableFull);
    s.raid1EAdjacentMirror = Flag(f, kFlagRaid1EAdjacentMirror);
    // Derived rather than read: it is the complement of the adjacent-mirror flag and is set even
    // for volumes that are not RAID1E.
    s.raid1EOffsetMirror = 1 - s.raid1EAdjacentMirror;
    s.inactive = Flag(f, kFlagInactive);
    s.resyncInProgress = Flag(f, kFlagResyncInProgress);
    s.quiesced = Flag(f, kFlagQuiesced);
    s.enabled = Flag(f, kFlagEnabled);
    // The indicator reply holds the total at byte 0 and the remaining count at byte 8, both
    // 64-bit.
    s.totalBlocks = wire::Get64(replyData, 0);
    s.blocksRemaining = wire::Get64(replyData, 8);
    s.resyncPending = Flag(f, kFlagResyncPending);
    s.backgroundInitPending = Flag(f, kFlagBackgroundInitPending);
    s.mediaConsistency = Flag(f, kFlagMediaConsistency);
    s.userConsistencyPending = Flag(f, kFlagUserConsistencyPending);
    s.makeDataConsistent = Flag(f, kFlagMakeDataConsistent);
    s.capacityExpansionAllowed = Flag(f, kFlagCapacityExpansionAllowed);
    s.backgroundInitComplete = Flag(f, kFlagBackgroundInitComplete);
    s.notConsistent = Flag(f, kFlagNotConsistent);
    return kQvsOk;
}

}  // namespace

QvsLib2Status FillVolumeInfo(VolumeObject& volume, VolumeInfo& record) {
    const uint32_t* adapterKey = &volume.adapter->id.key;
    // Fields that a skipped or absent page does not fill stay zero.
    PalMemSet(&record, 0, sizeof record);
    record.volumeKey = volume.id.key;
    uint8_t* vol0 = nullptr;
    uint32_t size = 0;
    QvsLib2Status status = ReadPageAlloc(adapterKey, page::kTypeRaidVolume, 0, 0,
                                         page::kFormVolumeByHandle | volume.devHandle, &vol0, &size);
    if (status != kQvsOk) return status;
    FillSettings(volume, vol0, size, record);
    PalFree(vol0);

    uint8_t vol1[page::vol1::kSize] = {};
    status = ReadPage(adapterKey, page::kTypeRaidVolume, 1, 0, page::kFormVolumeByHandle | volume.devHandle, vol1,
                      sizeof vol1);
    // Page 1 is optional: when the page does not exist, guid, name and wwid stay zero; any other
    // error aborts the fill.
    if (status == kQvsOk) {
        PalMemCpy(record.guid, vol1 + page::vol1::kGuid, sizeof record.guid);
        PalMemCpy(record.name, vol1 + page::vol1::kName, sizeof record.name);
        record.wwid = wire::Get64(vol1, page::vol1::kWwid);
    } else if (status != kQvsConfigNoSuchPage) {
        return status;
    }

    uint8_t mfg10[page::mfg10::kSize] = {};
    // A failed read of this page is ignored and leaves raid10Mapping at 0.
    if (ReadPage(adapterKey, page::kTypeManufacturing, 10, 0, 0, mfg10, sizeof mfg10) == kQvsOk) {
        const bool evenType1IsRaid10 = wire::Get32(mfg10, page::mfg10::kFlags) & page::mfg10::kFlagEvenType1IsRaid10;
        record.raid10Mapping = (evenType1IsRaid10 && record.volumeType == page::vol0::kTypeRaid1E) ? 1 : 0;
    }
    // Status is filled last, and its result becomes the result of the whole fill.
    return FillStatus(volume, record.status);
}

QvsLib2Status QvsLib2GetVolumeInfo(const uint32_t* volumeKey, uint32_t index, const uint32_t* adapterKey,
                                   uint32_t byIndex, void* buffer, uint32_t* size) {
    VolumeObject* volume = nullptr;
    // byIndex with a null adapterKey falls back to lookup by volumeKey; an index with no volume
    // object gives kQvsFailed.
    if (byIndex && adapterKey != nullptr) {
        AdapterObject* adapter = nullptr;
        const QvsLib2Status status = FindAdapter(adapterKey, &adapter);
        if (status != kQvsOk) return status;
        volume = ObjectAt(adapter->volumes, index);
        if (volume == nullptr) return kQvsFailed;
    } else {
        const QvsLib2Status status = FindVolume(volumeKey, &volume);
        if (status != kQvsOk) return status;
    }
    VolumeInfo record;
    const QvsLib2Status status = FillVolumeInfo(*volume, record);
    if (status != kQvsOk) return status;
    CopyRecordOut(&record, sizeof record, buffer, size);
    return kQvsOk;
}

QvsLib2Status QvsLib2GetVolumeIndicator(const uint32_t* volumeKey, VolumeStatus* out) {
    VolumeObject* volume = nullptr;
    const QvsLib2Status status = FindVolume(volumeKey, &volume);
    if (status != kQvsOk) return status;
    // Filled into a local, so out is written only on success; a null out still queries the
    // firmware and returns its status.
    VolumeStatus s;
    const QvsLib2Status filled = FillStatus(*volume, s);
    if (filled == kQvsOk && out != nullptr) *out = s;
    return filled;
}
