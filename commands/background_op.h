// The background operation a report names for a volume. More than one may
// run at once and each report names one, the first running one in this
// order, so that the text report and the JSON documents always agree.
#pragma once

#include <stdint.h>

#include "lib/api/records.h"

enum class BackgroundOp : uint8_t { Resync, ConsistencyCheck, CapacityExpansion, BackgroundInit, None };
// Tables of words indexed by BackgroundOp hold this many.
constexpr uint32_t kBackgroundOpCount = static_cast<uint32_t>(BackgroundOp::None) + 1;

BackgroundOp CurrentBackgroundOp(const VolumeStatus& status);
