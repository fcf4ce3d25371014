// The one walk over what a controller holds: its volumes, their members, its
// hot spares and its devices, for every command and tool. Each read has
// three outcomes: the object was found; it is absent (the firmware answered
// that there is none); or it is unknown (the read failed, was cut short or
// timed out). Unknown is not absence: a walk that met one is incomplete, and
// a caller that needed it fails with the line ReportUnread prints instead of
// saying what is or is not there.
#pragma once

#include <stdint.h>

#include "lib/api/qvslib2.h"

enum class Seen : uint8_t { Found, Absent, Unknown };

// One object of a walk: its record when found; status is the read's.
template <typename Record>
struct WalkStep {
    uint32_t index;
    Seen seen;
    const Record* record;
    QvsLib2Status status;
};
using VolumeStep = WalkStep<VolumeInfo>;
using MemberStep = WalkStep<PhysDiskInfo>;
using HotSpareStep = WalkStep<HotSpareInfo>;
using DeviceStep = WalkStep<DeviceInfo>;

// How a walk or a look-up ended: complete, or the first read that failed
// and what it was to read.
// The firmware's status of the read that failed is kept with it: later reads
// of the walk would put their own in its place.
struct WalkResult {
    QvsLib2Status status = kQvsOk;
    const char* what = nullptr;
    QvsLib2LastStatus firmware{};

    bool Complete() const { return status == kQvsOk; }
    void Note(QvsLib2Status failed, const char* reading) {
        if (status != kQvsOk || failed == kQvsOk) return;
        status = failed;
        what = reading;
        QvsLib2GetLastStatus(&firmware);
    }
    void Note(const WalkResult& other) {
        if (status != kQvsOk || other.Complete()) return;
        *this = other;
    }
};

// "QUILLARC: failure getting <what>; QVSLIB Status = ..." and the last
// request's status line: the command could not learn what it needed.
void ReportUnread(const WalkResult& result);

// A visitor returns false to end the walk there (which leaves the walk
// complete as far as it went).
using VolumeVisitor = bool (*)(const VolumeStep& step, void* context);
using MemberVisitor = bool (*)(const MemberStep& step, void* context);
using HotSpareVisitor = bool (*)(const HotSpareStep& step, void* context);
using DeviceVisitor = bool (*)(const DeviceStep& step, void* context);

// The number of volumes; a count that could not be made is not 0.
WalkResult CountVolumes(const uint32_t* adapterKey, uint32_t* count);
// Visits volumes 0 to count - 1 (count as CountVolumes gave it), in order. A
// volume whose page has gone since the scan is absent.
WalkResult ForEachVolume(const uint32_t* adapterKey, uint32_t count, VolumeVisitor visit, void* context);
// Visits the volume's members in the order the volume lists them.
WalkResult ForEachMember(const VolumeInfo& volume, MemberVisitor visit, void* context);
WalkResult ForEachHotSpare(const uint32_t* adapterKey, HotSpareVisitor visit, void* context);
// A device the controller's scan met but could not identify is a step that
// is Unknown with a record all the same: only its location (handle, bus,
// target, enclosure and slot) and volume key are to be trusted. The walk
// stays complete; each caller decides whether that device's identity is
// what it needed.
WalkResult ForEachDevice(const uint32_t* adapterKey, DeviceVisitor visit, void* context);
// The members of the enabled volumes, volume by volume: the drives a command
// may name as RAID members.
WalkResult ForEachEnabledMember(const uint32_t* adapterKey, MemberVisitor visit, void* context);

// The same walks for a lambda that may capture.
template <typename Step, typename Visit>
bool (*VisitorOf())(const Step&, void*) {
    return [](const Step& step, void* any) { return (*static_cast<Visit*>(any))(step); };
}
template <typename Visit>
WalkResult ForEachVolume(const uint32_t* adapterKey, uint32_t count, Visit visit) {
    return ForEachVolume(adapterKey, count, VisitorOf<VolumeStep, Visit>(), &visit);
}
template <typename Visit>
WalkResult ForEachMember(const VolumeInfo& volume, Visit visit) {
    return ForEachMember(volume, VisitorOf<MemberStep, Visit>(), &visit);
}
template <typename Visit>
WalkResult ForEachHotSpare(const uint32_t* adapterKey, Visit visit) {
    return ForEachHotSpare(adapterKey, VisitorOf<HotSpareStep, Visit>(), &visit);
}
template <typename Visit>
WalkResult ForEachDevice(const uint32_t* adapterKey, Visit visit) {
    return ForEachDevice(adapterKey, VisitorOf<DeviceStep, Visit>(), &visit);
}
template <typename Visit>
WalkResult ForEachEnabledMember(const uint32_t* adapterKey, Visit visit) {
    return ForEachEnabledMember(adapterKey, VisitorOf<MemberStep, Visit>(), &visit);
}

// The volume at index of the library's list alone (one read).
Seen VolumeAt(const uint32_t* adapterKey, uint32_t index, VolumeInfo* out, WalkResult* result);
// A volume or RAID physical disk read again by its key, as after a change
// the controller did not confirm.
Seen VolumeByKey(const uint32_t* volumeKey, VolumeInfo* out, WalkResult* result);
Seen PhysDiskByKey(const uint32_t* diskKey, PhysDiskInfo* out, WalkResult* result);
// The volume whose ID (device handle) is id, copied to out when found.
Seen FindVolume(const uint32_t* adapterKey, uint32_t id, VolumeInfo* out, WalkResult* result);

// A volume's size. Its blocks are as large as its members' blocks, and the
// first member answers for all; false when that member cannot be read.
struct VolumeSize {
    uint64_t blocks;
    uint16_t blockSize;
    uint64_t bytes;
};
bool ReadVolumeSize(const VolumeInfo& volume, VolumeSize* size);
