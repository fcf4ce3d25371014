/*
 * A single template walk serves both volumes and members. It reads records 0 to count - 1 through
 * the given library read and hands each one, or its failure, to the visitor until the visitor
 * returns false. ReadVolumeSize works out a volume's size from maxLba and the first member's block
 * size.
 */
#include "commands/volume_walk.h"

#include "commands/controller.h"
#include "platform/pal_block.h"

namespace {

// The library's read of the index-th record under an owner (the volumes of
// an adapter, the members of a volume).
using ReadByIndex = QvsLib2Status (*)(const uint32_t* key, uint32_t index, const uint32_t* ownerKey, uint32_t byIndex,
                                      void* buffer, uint32_t* size);

template <typename Record>
void Walk(ReadByIndex read, const uint32_t* ownerKey, uint32_t count,
          bool (*visit)(const WalkStep<Record>& step, void* context), void* context) {
    // One buffer serves the whole walk, and each read overwrites the previous step's record, so a
    // visitor must copy anything it keeps.
    const PalBlock<Record> record;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = sizeof(Record);
        // When there is no buffer, every step reports kQvsNoMemory, and the walk goes on until the
        // visitor stops it.
        const QvsLib2Status status = record ? read(nullptr, i, ownerKey, 1, record.get(), &size) : kQvsNoMemory;
        const WalkStep<Record> step{i, status == kQvsOk ? record.get() : nullptr, status};
        if (!visit(step, context)) return;
    }
}

}  // namespace

QvsLib2Status CountVolumes(Controller* c, uint32_t* count) {
    return QvsLib2GetVolumeCount(&c->adapter.adapterKey, count);
}

void ForEachVolume(Controller* c, uint32_t count, VolumeVisitor visit, void* context) {
    Walk(QvsLib2GetVolumeInfo, &c->adapter.adapterKey, count, visit, context);
}

void ForEachMember(const VolumeInfo& volume, MemberVisitor visit, void* context) {
    Walk(QvsLib2GetPhysDiskInfo, &volume.volumeKey, volume.numMembers, visit, context);
}

bool ReadVolumeSize(const VolumeInfo& volume, VolumeSize* out) {
    PhysDiskInfo member;
    uint32_t size = sizeof member;
    if (QvsLib2GetPhysDiskInfo(nullptr, 0, &volume.volumeKey, 1, &member, &size) != kQvsOk) return false;
    // maxLba is the last block, hence the + 1. For example, maxLba 999 with 512-byte blocks gives
    // 1000 blocks and 512000 bytes.
    out->blocks = volume.maxLba + 1;
    out->blockSize = member.raid.blockSize;
    out->bytes = out->blocks * out->blockSize;
    return true;
}
