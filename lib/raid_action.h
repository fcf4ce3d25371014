// RAID action requests (function 0x15).
#pragma once

#include <stdint.h>

#include "lib/objects.h"
#include "lib/status.h"

namespace raidaction {
constexpr uint8_t kIndicator = 0x01;
constexpr uint8_t kCreateVolume = 0x02;
constexpr uint8_t kDeleteVolume = 0x03;
constexpr uint8_t kDiskOffline = 0x0A;
constexpr uint8_t kDiskOnline = 0x0B;
constexpr uint8_t kFailDisk = 0x0F;
constexpr uint8_t kActivateVolume = 0x11;
constexpr uint8_t kCreateHotSpare = 0x1D;
constexpr uint8_t kDeleteHotSpare = 0x1E;
constexpr uint8_t kStartFunction = 0x21;
constexpr uint8_t kStopFunction = 0x22;
constexpr uint8_t kCompatibilityCheck = 0x23;
constexpr uint8_t kVendorAction = 0x81;

constexpr uint32_t kReplyDataOffset = 20;
constexpr uint32_t kReplyDataSize = 24;
constexpr uint32_t kTimeoutSeconds = 120;
}  // namespace raidaction

struct RaidActionTarget {
    AdapterObject* adapter;
    uint16_t volumeHandle;
    uint8_t physDiskNumber;
};

// Issues one action; 770 when the firmware answers with a nonzero IOCStatus.
// replyData (24 bytes) receives the action's reply data when given; a given
// data-out length is set to 0 after the exchange.
QvsLib2Status IssueRaidAction(const RaidActionTarget& target, uint8_t action, uint32_t actionData, void* dataOut,
                              uint32_t* dataOutLength, uint8_t* replyData);

// Resolves the object that the action names (volume, adapter or physical
// disk, by action) and issues it.
QvsLib2Status RaidActionOnKey(const uint32_t* key, uint8_t action, uint32_t actionData, void* dataOut,
                              uint32_t* dataOutLength, uint8_t* replyData);

QvsLib2Status QvsLib2RaidAction(const uint32_t* objectKey, uint8_t action);
