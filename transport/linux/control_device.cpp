// The library's transport over the SAS driver's control device: one open,
// one ioctl and one close per controller message.
#include <errno.h>
#include <stddef.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "lib/transport.h"
#include "platform/pal.h"
#include "platform/pal_block.h"
#include "transport/linux/ioctl_records.h"

namespace {

// Discovery hands each adapter the path of the node it was found behind.
const char* NodeOf(const TransportAdapter& adapter) { return static_cast<const char*>(adapter.handle); }

// errno of a failed ioctl is kept for callers that tell its causes apart.
QvsLib2Status IoctlOnNode(const char* path, uint32_t request, void* record, int* failure = nullptr) {
    const int fd = open(path, O_RDWR);
    if (fd < 0) return kQvsNodeOpenFailed;
    const int result = ioctl(fd, request, record);
    const int error = errno;
    close(fd);
    if (result >= 0) return kQvsOk;
    if (failure != nullptr) *failure = error;
    return kQvsIoctlFailed;
}

QvsLib2Status IssueRequest(const TransportAdapter& adapter, QvsLib2Request& request) {
    const size_t recordSize = sizeof(ctl::CommandRecord) + request.requestLength;
    auto record = PalBlock<ctl::CommandRecord>::Bytes(recordSize);
    if (!record) return kQvsNoMemory;
    PalMemCpy(record->requestFrame, request.requestFrame, request.requestLength);
    record->dataSgeOffset = request.requestLength / 4;
    record->header.maxDataSize = sizeof(ctl::CommandRecord);
    record->replyBuffer = request.reply;
    record->maxReplyBytes = request.replyCapacity;
    if (request.size < sizeof(QvsLib2Request)) return kQvsBufferTooSmall;
    record->header.iocNumber = adapter.iocNumber;
    record->timeoutSeconds = request.timeoutSeconds != 0 ? request.timeoutSeconds : ctl::kDefaultTimeoutSeconds;
    if (request.dataInLength != 0) {
        record->dataInBuffer = request.dataIn;
        record->dataInSize = request.dataInLength;
    }
    if (request.dataOutLength != 0) {
        record->dataOutBuffer = request.dataOut;
        record->dataOutSize = request.dataOutLength;
    }
    if (request.senseLength != 0) {
        record->senseBuffer = request.sense;
        record->maxSenseBytes = request.senseLength;
    }
    int failure = 0;
    const QvsLib2Status status = IoctlOnNode(NodeOf(adapter), ctl::kCommandRequest, record.get(), &failure);
    // The driver gave up waiting for the controller's reply. It does not
    // show the controller's state, so all we know is that it did not answer.
    return failure == ETIMEDOUT ? kQvsAdapterDown : status;
}

QvsLib2Status MapHandle(const TransportAdapter& adapter, uint32_t* bus, uint32_t* target, uint16_t* handle) {
    const bool toBusTarget = *bus == kMapUnknown && *target == kMapUnknown && *handle != kMapUnknownHandle;
    const bool toHandle = *handle == kMapUnknownHandle && *bus != kMapUnknown && *target != kMapUnknown;
    if (toBusTarget == toHandle) return kQvsInvalidArgument;
    ctl::MappingRecord record{};
    record.header.iocNumber = adapter.iocNumber;
    record.header.maxDataSize = sizeof record;
    record.bus = *bus;
    record.targetId = *target;
    record.devHandle = *handle;
    const QvsLib2Status status = IoctlOnNode(NodeOf(adapter), ctl::kMappingRequest, &record);
    if (status != kQvsOk) return status;
    if (toBusTarget) {
        *bus = record.bus;
        *target = record.targetId;
    } else {
        *handle = record.devHandle;
    }
    return kQvsOk;
}

QvsLib2Status QueryEvents(const TransportAdapter& adapter, EventQuery* out) {
    ctl::EventQueryRecord record{};
    record.header.iocNumber = adapter.iocNumber;
    record.header.maxDataSize = sizeof record;
    const QvsLib2Status status = IoctlOnNode(NodeOf(adapter), ctl::kEventQueryRequest, &record);
    if (status != kQvsOk) return status;
    out->logCapacity = record.logCapacity;
    out->entriesHeld = record.entriesHeld;
    PalMemCpy(out->types, record.types, sizeof out->types);
    return kQvsOk;
}

QvsLib2Status EnableEvents(const TransportAdapter& adapter, const uint32_t* types) {
    ctl::EventEnableRecord record{};
    record.header.iocNumber = adapter.iocNumber;
    record.header.maxDataSize = sizeof record;
    PalMemCpy(record.types, types, sizeof record.types);
    return IoctlOnNode(NodeOf(adapter), ctl::kEventEnableRequest, &record);
}

// The driver fills the report from its oldest event on and never gives an
// event context 0, so the first slot left at 0 ends the list.
QvsLib2Status ReadEvents(const TransportAdapter& adapter, EventRecord* events, uint32_t capacity, uint32_t* count) {
    *count = 0;
    if (capacity == 0) return kQvsOk;
    const size_t size = offsetof(ctl::EventReportRecord, events) + capacity * sizeof(ctl::DriverEvent);
    auto* record = static_cast<ctl::EventReportRecord*>(PalMalloc(size));
    if (record == nullptr) return kQvsNoMemory;
    record->header.iocNumber = adapter.iocNumber;
    record->header.maxDataSize = static_cast<uint32_t>(size);
    const QvsLib2Status status = IoctlOnNode(NodeOf(adapter), ctl::kEventReportRequest, record);
    if (status == kQvsOk) {
        const ctl::DriverEvent* slots = record->events;  // the record runs past its declared one slot
        for (uint32_t i = 0; i < capacity && slots[i].context != 0; ++i) {
            events[i].event = slots[i].event;
            events[i].context = slots[i].context;
            PalMemCpy(events[i].data, slots[i].data, sizeof events[i].data);
            ++*count;
        }
    }
    PalFree(record);
    return status;
}

const QvsLib2Transport kControlDeviceTransport = {IssueRequest, MapHandle, QueryEvents, EnableEvents, ReadEvents};

}  // namespace

const QvsLib2Transport* g_transport = &kControlDeviceTransport;
