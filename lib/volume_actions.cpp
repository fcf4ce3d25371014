// Actions on an existing volume: deletion, background functions, activation.
#include "lib/api/qvslib2.h"
#include "lib/api/volume_actions.h"
#include "lib/api/wire/pages.h"
#include "lib/hot_spare.h"
#include "lib/physdisk_info.h"
#include "lib/raid_action.h"
#include "lib/volume_info.h"
#include "platform/pal.h"

namespace {

void RemoveVolumeObject(VolumeObject* v) {
    UnlinkObject(v->adapter->volumes, v);
    ReleaseObjects(v->members);
    PalFree(v);
}

bool VolumeWasUnusable(const VolumeInfo& info) {
    return info.status.volumeState == page::vol0::kStateMissing ||
           info.status.volumeState == page::vol0::kStateFailed || info.status.inactive;
}

// The volumes a deletion leaves: every one but the volume deleted, or none
// when every volume goes.
struct Deletion {
    const VolumeObject* volume;
    bool everyVolume;
};

// A spare outlives a deletion while it can protect a volume that remains. A
// check that could not be made is no proof the spare fits none: it is kept
// rather than released on a guess.
bool SpareStays(AdapterObject& a, const PhysDiskObject& spare, const PhysDiskInfo& record, Deletion deletion) {
    if (deletion.everyVolume) return false;
    const HotSpareCandidate candidate{&a, spare.id.key, record.raid.devHandle, &record.identity, nullptr};
    for (VolumeObject* v = a.volumes; v != nullptr; v = v->next) {
        if (v == deletion.volume) continue;
        bool undecided = false;
        if (CheckHotSpareFor(candidate, *v, nullptr, &undecided) == kQvsOk || undecided) return true;
    }
    return false;
}

// Releases the spares that protect none of the remaining volumes (the
// deleted one is already out of the list).
QvsLib2Status ReviewHotSpares(AdapterObject& a, bool deletedWasUnusable) {
    const uint32_t spares = CountObjects(a.hotSpares);
    const uint32_t volumesLeft = CountObjects(a.volumes);
    for (uint32_t i = spares; i-- > 0;) {
        PhysDiskObject* spare = ObjectAt(a.hotSpares, i);
        if (spare == nullptr) continue;
        PhysDiskInfo record;
        const QvsLib2Status read = FillPhysDiskInfo(*spare, record);
        if (read == kQvsConfigNoSuchPage) {
            // The firmware dropped the spare itself: the model no longer
            // matches it, so it is read again from the controller.
            if (volumesLeft == 0 || deletedWasUnusable) return QvsLib2RescanAdapter(&a.id.key);
            continue;
        }
        // A spare that could not be read may be one to release: the review
        // cannot say it is done.
        if (read != kQvsOk) return read;
        if (!SpareStays(a, *spare, record, {nullptr, false})) {
            const QvsLib2Status deleted = QvsLib2DeleteHotSpare(&spare->id.key);
            if (deleted != kQvsOk) return deleted;
        }
    }
    return kQvsOk;
}

QvsLib2Status FunctionByte(uint32_t function, uint8_t* out) {
    if (function < 1 || function > 3) return kQvsInvalidRaidAction;
    *out = static_cast<uint8_t>(function - 1);
    return kQvsOk;
}

}  // namespace

QvsLib2Status QvsLib2DeleteVolume(const uint32_t* volumeKey, uint32_t zeroFirstBlock) {
    VolumeObject* v = nullptr;
    QvsLib2Status status = FindVolume(volumeKey, &v);
    if (status != kQvsOk) return status;
    VolumeInfo info;
    status = FillVolumeInfo(*v, info);
    if (status != kQvsOk) return status;
    status = RaidActionOnKey(volumeKey, raidaction::kDeleteVolume, zeroFirstBlock ? 1 : 0, nullptr, nullptr, nullptr);
    if (status != kQvsOk) return status;
    AdapterObject& a = *v->adapter;
    RemoveVolumeObject(v);
    return ReviewHotSpares(a, VolumeWasUnusable(info)) == kQvsOk ? kQvsOk : kQvsVolumeDeletedSparesKept;
}

QvsLib2Status QvsLib2CountHotSparesReleased(const uint32_t* key, uint32_t* released) {
    if (key == nullptr || released == nullptr) return kQvsInvalidArgument;
    AdapterObject* a = nullptr;
    Deletion deletion{nullptr, true};
    if (KeyClass(*key) == kClassAdapter) {
        const QvsLib2Status found = FindAdapter(key, &a);
        if (found != kQvsOk) return found;
    } else {
        VolumeObject* v = nullptr;
        const QvsLib2Status found = FindVolume(key, &v);
        if (found != kQvsOk) return found;
        a = v->adapter;
        deletion = {v, false};
    }
    *released = 0;
    for (PhysDiskObject* spare = a->hotSpares; spare != nullptr; spare = spare->next) {
        // A spare gone since the scan is released by nobody; one that cannot
        // be read leaves the count unknown.
        PhysDiskInfo record;
        const QvsLib2Status read = FillPhysDiskInfo(*spare, record);
        if (read == kQvsConfigNoSuchPage) continue;
        if (read != kQvsOk) return read;
        if (!SpareStays(*a, *spare, record, deletion)) ++*released;
    }
    return kQvsOk;
}

QvsLib2Status QvsLib2StartRaidFunction(const uint32_t* volumeKey, uint32_t function, uint32_t option, void* data,
                                       uint32_t* dataLength) {
    uint8_t functionByte = 0;
    if (FunctionByte(function, &functionByte) != kQvsOk || option < 1 || option > 2) return kQvsInvalidRaidAction;
    const uint32_t actionData = functionByte | ((option - 1) << 8);
    return RaidActionOnKey(volumeKey, raidaction::kStartFunction, actionData, data, dataLength, nullptr);
}

QvsLib2Status QvsLib2StopRaidFunction(const uint32_t* volumeKey, uint32_t function, uint32_t option) {
    uint8_t functionByte = 0;
    if (FunctionByte(function, &functionByte) != kQvsOk || option < 3 || option > 4) return kQvsInvalidRaidAction;
    const uint32_t actionData = functionByte | ((option - 3) << 8);
    return RaidActionOnKey(volumeKey, raidaction::kStopFunction, actionData, nullptr, nullptr, nullptr);
}

QvsLib2Status QvsLib2ActivateVolume(const uint32_t* volumeKey) {
    VolumeObject* v = nullptr;
    QvsLib2Status status = FindVolume(volumeKey, &v);
    if (status != kQvsOk) return status;
    VolumeInfo info;
    status = FillVolumeInfo(*v, info);
    if (status != kQvsOk) return status;
    if (info.status.inactive == 0) return kQvsVolumeNotInactive;
    return RaidActionOnKey(volumeKey, raidaction::kActivateVolume, 0, nullptr, nullptr, nullptr);
}
