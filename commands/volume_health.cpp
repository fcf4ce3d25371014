#include "commands/volume_health.h"

#include "commands/background_op.h"
#include "lib/api/wire/pages.h"

VolumeVerdict JudgeVolume(const VolumeStatus& s) {
    switch (s.volumeState) {
        case page::vol0::kStateMissing: return {Health::Failed, "volume_missing"};
        case page::vol0::kStateFailed: return {Health::Failed, "volume_failed"};
        case page::vol0::kStateDegraded: return {Health::Degraded, "volume_degraded"};
        case page::vol0::kStateInitializing:
        case page::vol0::kStateOnline:
        case page::vol0::kStateOptimal: break;
        default: return {Health::Degraded, "volume_state_unknown"};
    }
    // A mirror being resynchronised does not yet hold its redundancy. Resync
    // is the operation named first, so it is named whenever it runs.
    if (CurrentBackgroundOp(s) == BackgroundOp::Resync) return {Health::Degraded, "resynchronizing"};
    return {Health::Optimal, nullptr};
}

bool MemberHealthy(const PhysDiskMemberPart& m) {
    return m.state == page::disk0::kStateOnline || m.state == page::disk0::kStateOptimal;
}
