// The controller's volumes and their members, read one after the other for
// the text and JSON reports alike, so that the reports cannot come to read
// them differently. A record that could not be read reaches the visitor as a
// failure (no record, and the status of the read), never as a volume or
// member that is not there: what a report then says is its own choice.
#pragma once

#include <stdint.h>

#include "lib/api/qvslib2.h"

struct Controller;

QvsLib2Status CountVolumes(Controller* controller, uint32_t* count);

// The record at index, or null when it could not be read; status is that of
// the read (kQvsNoMemory when there was no room to read it into).
template <typename Record>
struct WalkStep {
    uint32_t index;
    const Record* record;
    QvsLib2Status status;
};
using VolumeStep = WalkStep<VolumeInfo>;
using MemberStep = WalkStep<PhysDiskInfo>;

// A visitor returns false to end the walk there.
using VolumeVisitor = bool (*)(const VolumeStep& step, void* context);
using MemberVisitor = bool (*)(const MemberStep& step, void* context);

// Visits volumes 0 to count - 1 (count as CountVolumes gave it), in order.
void ForEachVolume(Controller* controller, uint32_t count, VolumeVisitor visit, void* context);
// Visits the volume's members in the order the volume lists them.
void ForEachMember(const VolumeInfo& volume, MemberVisitor visit, void* context);

// The same walks for a lambda that may capture.
template <typename Visit>
void ForEachVolume(Controller* controller, uint32_t count, Visit visit) {
    ForEachVolume(
        controller, count, [](const VolumeStep& step, void* any) { return (*static_cast<Visit*>(any))(step); }, &visit);
}
template <typename Visit>
void ForEachMember(const VolumeInfo& volume, Visit visit) {
    ForEachMember(volume, [](const MemberStep& step, void* any) { return (*static_cast<Visit*>(any))(step); }, &visit);
}

// A volume's size. Its blocks are as large as its members' blocks, and the
// first member answers for all; false when that member cannot be read.
struct VolumeSize {
    uint64_t blocks;
    uint16_t blockSize;
    uint64_t bytes;
};
bool ReadVolumeSize(const VolumeInfo& volume, VolumeSize* size);
