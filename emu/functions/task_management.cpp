// SCSI task management. The emulated drives finish every command before the
// firmware answers the host, so nothing is ever outstanding: aborts and
// resets terminate nothing and queries find no task.
#include "emu/functions/service_handlers.h"
#include "emu/layouts/firmware_status.h"
#include "emu/layouts/service_frames.h"

namespace emu {

namespace {

namespace tm = layout::task;

bool Offered(uint8_t type) {
    switch (type) {
    case tm::kAbortTask:
    case tm::kAbortTaskSet:
    case tm::kTargetReset:
    case tm::kLogicalUnitReset:
    case tm::kClearTaskSet:
    case tm::kQueryTask:
    case tm::kClearAca:
    case tm::kQueryTaskSet:
    case tm::kQueryAsyncEvent:
        return true;
    default:
        return false;
    }
}

}  // namespace

void HandleTaskManagement(Adapter& a, const Request& req, Reply& r) {
    const uint16_t handle = Get16(req.frame, tm::kDevHandle);
    const uint8_t type = Get8(req.frame, tm::kTaskType);
    Put16(r.frame, tm::kDevHandle, handle);
    Put8(r.frame, tm::kTaskType, type);
    const Device* d = FindDevice(a, handle);
    if (!d) {
        SetStatus(r.frame, ioc_status::kScsiInvalidDevHandle);
        return;
    }
    if (HiddenFromHost(a, handle)) {
        SetStatus(r.frame, ioc_status::kScsiDeviceNotThere);
        return;
    }
    uint8_t response = tm::kResponseComplete;
    if (!Offered(type))
        response = tm::kResponseNotSupported;
    else if (type != tm::kTargetReset && Get8(req.frame, tm::kLunByte) != d->lun)
        response = tm::kResponseInvalidLun;
    Put8(r.frame, tm::kReplyResponseCode, response);
    Put32(r.frame, tm::kReplyTerminationCount, 0);
}

}  // namespace emu
