#include "commands/object_walk.h"

#include "commands/command_helpers.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

// The library's read of the index-th record under an owner (the volumes or
// hot spares of an adapter, the members of a volume).
using ReadByIndex = QvsLib2Status (*)(const uint32_t* key, uint32_t index, const uint32_t* ownerKey, uint32_t byIndex,
                                      void* buffer, uint32_t* size);

QvsLib2Status ReadDeviceByIndex(const uint32_t* /*key*/, uint32_t index, const uint32_t* adapterKey,
                                uint32_t /*byIndex*/, void* buffer, uint32_t* size) {
    return QvsLib2GetDeviceInfo(adapterKey, index, nullptr, buffer, size);
}

// A page the firmware says it no longer has is an object that has gone
// since the scan; anything else that is not a record is not known.
Seen SeenBy(QvsLib2Status status) {
    if (status == kQvsOk) return Seen::Found;
    return status == kQvsConfigNoSuchPage ? Seen::Absent : Seen::Unknown;
}

template <typename Record>
WalkResult Walk(ReadByIndex read, const uint32_t* ownerKey, uint32_t count, const char* what,
                bool (*visit)(const WalkStep<Record>& step, void* context), void* context) {
    WalkResult result;
    const PalBlock<Record> record;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = sizeof(Record);
        const QvsLib2Status status = record ? read(nullptr, i, ownerKey, 1, record.get(), &size) : kQvsNoMemory;
        // A device the scan met but could not identify is there: the walk
        // goes on complete, and its record says only where it is.
        const bool located = status == kQvsDeviceUnidentified;
        const Seen seen = SeenBy(status);
        if (seen == Seen::Unknown && !located) result.Note(status, what);
        const WalkStep<Record> step{i, seen, seen == Seen::Found || located ? record.get() : nullptr, status};
        if (!visit(step, context)) break;
    }
    return result;
}

// A count the library could not make (its scan of the adapter failed) is no
// count at all: what it did find is not the whole list.
WalkResult Counted(QvsLib2Status status, const char* what) {
    WalkResult result;
    if (status != kQvsOk) result.Note(status, what);
    return result;
}

// One read's outcome, noted in result when unknown.
Seen Judged(QvsLib2Status status, const char* what, WalkResult* result) {
    *result = WalkResult{};
    const Seen seen = SeenBy(status);
    if (seen == Seen::Unknown) result->Note(status, what);
    return seen;
}

}  // namespace

void ReportUnread(const WalkResult& result) {
    PalPrintf("%s: failure getting %s; QVSLIB Status = %#010x \n", "QUILLARC", result.what, result.status);
    PalPrintf("%s: IocStatus = %x IocLogInfo = %x\n", "QUILLARC", result.firmware.iocStatus, result.firmware.iocLogInfo);
}

WalkResult CountVolumes(const uint32_t* adapterKey, uint32_t* count) {
    return Counted(QvsLib2GetVolumeCount(adapterKey, count), "RAID Volume count");
}

WalkResult ForEachVolume(const uint32_t* adapterKey, uint32_t count, VolumeVisitor visit, void* context) {
    return Walk(QvsLib2GetVolumeInfo, adapterKey, count, "RAID Volume Info", visit, context);
}

WalkResult ForEachMember(const VolumeInfo& volume, MemberVisitor visit, void* context) {
    return Walk(QvsLib2GetPhysDiskInfo, &volume.volumeKey, volume.numMembers, "RAID PhysDisk Info", visit, context);
}

WalkResult ForEachHotSpare(const uint32_t* adapterKey, HotSpareVisitor visit, void* context) {
    uint32_t count = 0;
    WalkResult result = Counted(QvsLib2GetHotSpareCount(adapterKey, &count), "Hot Spare count");
    if (!result.Complete()) return result;
    return Walk(QvsLib2GetHotSpareInfo, adapterKey, count, "Hot Spare Info", visit, context);
}

WalkResult ForEachDevice(const uint32_t* adapterKey, DeviceVisitor visit, void* context) {
    uint32_t count = 0;
    WalkResult result = Counted(QvsLib2GetDeviceCount(adapterKey, &count), "Device count");
    if (!result.Complete()) return result;
    return Walk(ReadDeviceByIndex, adapterKey, count, "Device Info", visit, context);
}

WalkResult ForEachEnabledMember(const uint32_t* adapterKey, MemberVisitor visit, void* context) {
    uint32_t count = 0;
    WalkResult result = CountVolumes(adapterKey, &count);
    if (!result.Complete()) return result;
    bool goOn = true;
    const WalkResult volumes = ForEachVolume(adapterKey, count, [&](const VolumeStep& step) {
        if (step.record == nullptr || step.record->status.enabled != 1) return true;
        const WalkResult members = ForEachMember(*step.record, [&](const MemberStep& member) {
            goOn = visit(member, context);
            return goOn;
        });
        result.Note(members);
        return goOn;
    });
    result.Note(volumes);
    return result;
}

Seen VolumeAt(const uint32_t* adapterKey, uint32_t index, VolumeInfo* out, WalkResult* result) {
    uint32_t size = sizeof *out;
    return Judged(QvsLib2GetVolumeInfo(nullptr, index, adapterKey, 1, out, &size), "RAID Volume Info", result);
}

Seen VolumeByKey(const uint32_t* volumeKey, VolumeInfo* out, WalkResult* result) {
    uint32_t size = sizeof *out;
    return Judged(QvsLib2GetVolumeInfo(volumeKey, 0, nullptr, 0, out, &size), "RAID Volume Info", result);
}

Seen PhysDiskByKey(const uint32_t* diskKey, PhysDiskInfo* out, WalkResult* result) {
    uint32_t size = sizeof *out;
    return Judged(QvsLib2GetPhysDiskInfo(diskKey, 0, nullptr, 0, out, &size), "RAID PhysDisk Info", result);
}

Seen FindVolume(const uint32_t* adapterKey, uint32_t id, VolumeInfo* out, WalkResult* result) {
    uint32_t count = 0;
    *result = CountVolumes(adapterKey, &count);
    if (!result->Complete()) return Seen::Unknown;
    bool found = false;
    *result = ForEachVolume(adapterKey, count, [&](const VolumeStep& step) {
        found = step.record != nullptr && step.record->devHandle == id;
        if (found) PalMemCpy(out, step.record, sizeof *out);
        return !found;
    });
    // A volume that could not be read may well be the one asked for.
    if (found) return Seen::Found;
    return result->Complete() ? Seen::Absent : Seen::Unknown;
}

bool ReadVolumeSize(const VolumeInfo& volume, VolumeSize* out) {
    PhysDiskInfo member;
    uint32_t size = sizeof member;
    if (QvsLib2GetPhysDiskInfo(nullptr, 0, &volume.volumeKey, 1, &member, &size) != kQvsOk) return false;
    out->blocks = volume.maxLba + 1;
    out->blockSize = member.raid.blockSize;
    out->bytes = out->blocks * out->blockSize;
    return true;
}
