// The compatibility check's frame: the action's input and reply data.
#pragma once

#include <stdint.h>

#include "lib/api/compatibility.h"

// Layout of the action's input (data out) and of its reply data.
namespace compat {
constexpr uint32_t kInputSize = 16;
constexpr uint32_t kInputSourceHandle = 0;
constexpr uint32_t kInputCandidateHandle = 2;
constexpr uint32_t kInputFlags = 4;
constexpr uint32_t kFlagSourceAlone = 0x1;
constexpr uint32_t kFlagSourceIsVolume = 0x2;
constexpr uint32_t kReplyState = 0;
constexpr uint32_t kReplyGenericAttributes = 4;
constexpr uint32_t kReplyProtectionAttributes = 8;
}  // namespace compat
