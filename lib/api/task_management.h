// SCSI task management.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"

#pragma pack(push, 4)

// What a task-management request reports besides the IOCStatus.
struct TaskManagementReply {
    QvsLib2LastStatus status;
    uint32_t responseCode;
    uint32_t terminationCount;
};

#pragma pack(pop)

static_assert(sizeof(TaskManagementReply) == 24, "task management reply record");

// The device by key, or without one by bus 0, targetId and lun among the
// adapter's devices.
QvsLib2Status QvsLib2TaskManagement(const uint32_t* adapterKey, const uint32_t* deviceKey, uint32_t targetId,
                                    uint32_t lun, uint8_t taskType, uint8_t messageFlags,
                                    TaskManagementReply* reply);
