// The integrated-RAID firmware's behaviour over time: volume states that
// follow their members, hot spares that take over lost members, and
// background operations (initialisation, resync, rebuild, consistency
// check) that run on the adapter's clock and finish by themselves.
#pragma once

#include <cstdint>

#include "emu/engine/event_log.h"
#include "emu/model/model.h"

namespace emu::raid {

enum OperationKind : uint8_t {
    kNoOperation = 0,
    kResync = 1,
    kRebuild = 2,
    kConsistencyCheck = 3,
    kBackgroundInit = 4,
};

namespace volume_state {
constexpr uint8_t kMissing = 0, kFailed = 1, kInitializing = 2, kOnline = 3, kDegraded = 4, kOptimal = 5;
}
namespace disk_state {
constexpr uint8_t kNotConfigured = 0, kOffline = 2, kOnline = 3, kHotSpare = 4, kRebuilding = 6, kOptimal = 7;
}
namespace offline_reason {
constexpr uint8_t kNone = 0, kMissing = 1, kFailed = 3, kRequested = 5, kFailedRequested = 6;
}
namespace volume_flag {
constexpr uint32_t kEnabled = 0x01, kInactive = 0x04, kInitComplete = 0x20, kNotConsistent = 0x80;
constexpr uint32_t kResyncRunning = 0x00010000, kInitRunning = 0x00020000, kCheckRunning = 0x00080000;
}
namespace disk_flag {
constexpr uint32_t kOutOfSync = 0x01;
}

inline constexpr uint8_t kGlobalPool = 1;

// Volume types that keep two copies of every block.
bool IsMirrored(uint8_t type);
// Part of this controller's configuration and answering the host.
bool IsActive(const Volume& v);
uint64_t VolumeBlocks(const Volume& v);

Volume* VolumeOfDisk(Adapter& a, uint8_t number);
const Volume* VolumeOfDisk(const Adapter& a, uint8_t number);
// The lowest physical-disk number not in use; 0xFF when none is left.
uint8_t FreePhysDiskNumber(const Adapter& a);
// Members of active volumes and hot spares: the configured drives.
size_t ConfiguredDisks(const Adapter& a);
size_t HotSpares(const Adapter& a);
size_t ActiveVolumes(const Adapter& a);

// The state the volume would be in, taking member `losing` (if any) as lost.
uint8_t DerivedState(const Adapter& a, const Volume& v, int losing = -1);

// Blocks the operation has still to do at the adapter's current clock.
uint64_t RemainingBlocks(const Adapter& a, const BackgroundOperation& op);
// Starts an operation over the whole volume; one that runs is stopped first.
void StartOperation(Adapter& a, Volume& v, OperationKind kind);
void StopOperation(Adapter& a, Volume& v);
// Finishes the operations whose time has come. True when anything changed.
bool AdvanceOperations(Adapter& a);

// A member's state changed: re-derive the volume state, let a hot spare
// take over a lost member, start the rebuild a member needs, log it all.
void MembersChanged(Adapter& a, Volume& v);
// Sets a physical disk's state and offline reason, with its log entry.
void SetDiskState(Adapter& a, PhysDisk& pd, uint16_t volume, uint8_t state, uint8_t reason);
// Offers every degraded volume the hot spares there are (after a spare was added).
void OfferHotSpares(Adapter& a);

}  // namespace emu::raid
