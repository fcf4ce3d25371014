// RAID actions the library issues for its own operations.
#pragma once

#include <stdint.h>

#include "lib/api/raid_action.h"
#include "lib/answer_cache.h"
#include "lib/api/status.h"
#include "lib/objects.h"

namespace raidaction {
constexpr uint32_t kTimeoutSeconds = 120;
}  // namespace raidaction

struct RaidActionTarget {
    AdapterObject* adapter;
    uint16_t volumeHandle;
    uint8_t physDiskNumber;
};

// Issues one action; 770 when the firmware answers with a nonzero IOCStatus.
// replyData (24 bytes) receives the action's reply data when given: a reply
// too short to hold it is kQvsReplyCutShort. A given data-out length is set
// to 0 after the exchange. An action that only asks may let its answer stand
// for the rest of the command. *confirmed, when given, tells whether the
// reply's status said the firmware carried the action out, whatever became
// of the data after it.
QvsLib2Status IssueRaidAction(const RaidActionTarget& target, uint8_t action, uint32_t actionData, void* dataOut,
                              uint32_t* dataOutLength, uint8_t* replyData, Answer answer = Answer::Fresh,
                              bool* confirmed = nullptr);

// Resolves the object that the action names (volume, adapter or physical
// disk, by action) and issues it.
QvsLib2Status RaidActionOnKey(const uint32_t* key, uint8_t action, uint32_t actionData, void* dataOut,
                              uint32_t* dataOutLength, uint8_t* replyData, Answer answer = Answer::Fresh);
