// SCSI commands sent to drives through the controller.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

constexpr uint32_t kSenseSize = 252;

struct ScsiPassthrough {
    uint32_t recordSize;
    uint8_t reserved[16];
    uint8_t cdbLength;
    uint8_t cdb[32];
    uint8_t sense[kSenseSize];
    uint32_t direction;  // kScsiDataOut or kScsiDataIn
    uint32_t dataLength;
    void* data;
    uint32_t scsiStatus;
    uint32_t timeoutSeconds;
    uint32_t iocStatus;
    uint32_t iocLogInfo;
};

constexpr uint32_t kScsiDataIn = 0;
constexpr uint32_t kScsiDataOut = 1;
constexpr uint32_t kScsiStatusCheckCondition = 2;
constexpr uint32_t kScsiMaxAttempts = 3;

// The command of the record to a device (class 0x02) or RAID physical disk
// (class 0x08); data is staged through a library buffer.
QvsLib2Status QvsLib2ScsiPassthrough(const uint32_t* objectKey, ScsiPassthrough* record);
