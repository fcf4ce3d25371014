// SCSI task management: aborts, resets and queries addressed to one device.
#include "lib/api/task_management.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/service_frames.h"
#include "lib/objects.h"
#include "lib/request.h"
#include "lib/service_request.h"
#include "platform/pal.h"

namespace {

namespace tm = svc::task;

// Devices named by target and LUN are looked for on bus 0 only.
constexpr uint32_t kDeviceBus = 0;

// Only the nine task types listed are accepted. Any other byte is refused after the adapter is
// found and before a device is looked up.
bool TaskTypeOffered(uint8_t type) {
    switch (type) {
        case tm::kAbortTask:
        case tm::kAbortTaskSet:
        case tm::kTargetReset:
        case tm::kLogicalUnitReset:
        case tm::kClearTaskSet:
        case tm::kQueryTask:
        case tm::kClearAca:
        case tm::kQueryTaskSet:
        case tm::kQueryAsyncEvent: return true;
        default: return false;
    }
}

// A device key, when given, takes precedence over targetId and lun, and the device must sit on
// this adapter. Without a key, the first device in the adapter's list on bus 0 with that target
// and LUN is taken.
QvsLib2Status ResolveDevice(AdapterObject& adapter, const uint32_t* deviceKey, uint32_t targetId, uint32_t lun,
                            DeviceObject** out) {
    if (deviceKey != nullptr) {
        DeviceObject* d = nullptr;
        const QvsLib2Status status = FindDevice(deviceKey, &d);
        if (status != kQvsOk) return status;
        if (d->adapter != &adapter) return kQvsInvalidKey;
        *out = d;
        return kQvsOk;
    }
    for (DeviceObject* d = adapter.devices; d != nullptr; d = d->next) {
        if (d->bus == kDeviceBus && d->target == targetId && d->lun == lun) {
            *out = d;
            return kQvsOk;
        }
    }
    return kQvsNoSuchTarget;
}

}  // namespace

QvsLib2Status QvsLib2TaskManagement(const uint32_t* adapterKey, const uint32_t* deviceKey, uint32_t targetId,
                                    uint32_t lun, uint8_t taskType, uint8_t messageFlags,
                                    TaskManagementReply* reply) {
    AdapterObject* adapter = nullptr;
    QvsLib2Status status = FindAdapter(adapterKey, &adapter);
    if (status != kQvsOk) return status;
    if (!TaskTypeOffered(taskType)) return kQvsInvalidTaskType;
    DeviceObject* device = nullptr;
    status = ResolveDevice(*adapter, deviceKey, targetId, lun, &device);
    if (status != kQvsOk) return status;

    uint8_t request[tm::kRequestSize] = {};
    uint8_t replyFrame[tm::kReplySize] = {};
    wire::Put16(request, tm::kDevHandle, device->info.identity.devHandle);
    wire::Put8(request, svc::kFunctionAt, tm::kFunction);
    wire::Put8(request, tm::kTaskType, taskType);
    wire::Put8(request, svc::kMessageFlagsAt, messageFlags);
    // A target reset addresses the whole target, so its LUN field stays zero from the initialiser.
    // Every other type carries the device's LUN in one byte of that field.
    if (taskType != tm::kTargetReset) {
        PalMemSet(request + tm::kLunField, 0, tm::kLunFieldSize);
        wire::Put8(request, tm::kLunByte, device->lun);
    }
    QvsLib2Request r = MakeRequest(adapter->id.key, request, tm::kRequestSize, replyFrame, tm::kReplySize);
    // The firmware's status is gathered locally so it can be copied to reply even when the request
    // failed.
    QvsLib2LastStatus block{};
    status = IssueServiceRequest(r, &block);
    // A reply too short to hold the four-byte termination count counts as cut short. The fields
    // below are still filled, from the zero-initialised frame where nothing arrived.
    if (status == kQvsOk && !ReplyHolds(r, tm::kReplyTerminationCount + 4)) status = kQvsReplyCutShort;
    // reply is optional; when it is given, it is filled whatever status is returned.
    if (reply != nullptr) {
        reply->status = block;
        reply->responseCode = wire::Get8(replyFrame, tm::kReplyResponseCode);
        reply->terminationCount = wire::Get32(replyFrame, tm::kReplyTerminationCount);
    }
    return status;
}
