// How healthy one volume is, from its own state and operation, and whether a
// member counts as online: the rules the JSON health summary and the monitor
// share, so that the two never disagree on what "degraded" means.
#pragma once

#include "lib/api/records.h"

enum class Health { Optimal = 0, Degraded = 1, Failed = 2 };

struct VolumeVerdict {
    Health health;
    const char* cause;  // null when the volume is healthy
};

// The volume's own state and operation; its members are judged apart.
VolumeVerdict JudgeVolume(const VolumeStatus& status);

bool MemberHealthy(const PhysDiskMemberPart& member);
