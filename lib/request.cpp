#include "lib/request.h"

#include "lib/adapter_state.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/message_header.h"
#include "lib/answer_cache.h"
#include "lib/context.h"
#include "lib/exchange_count.h"
#include "lib/objects.h"
#include "lib/read_requests.h"
#include "lib/transport.h"
#include "platform/pal.h"

namespace {

QvsLib2Status Deliver(QvsLib2Request& request, bool* handedOver) {
    AdapterObject* adapter = nullptr;
    const QvsLib2Status found = FindAdapter(&request.adapterKey, &adapter);
    if (found != kQvsOk) return found;
    if (g_library != nullptr && g_library->writeProtect && !RequestOnlyReads(request)) return kQvsWriteProtected;
    // A controller that let a request go unanswered would let every later
    // one wait out its timeout too: one such wait per run is enough.
    if (AdapterIsDown(*adapter)) return kQvsAdapterDown;
    const TransportAdapter target = CarrierOf(*adapter);
    // The controller may keep this request until its timeout: what the
    // program printed so far must not wait with it.
    PalFlushOutput();
    CountExchange();
    *handedOver = true;
    const QvsLib2Status status = g_transport->issueRequest(target, request);
    if (status == kQvsAdapterDown) NoteAdapterDown(*adapter);
    return status;
}

}  // namespace

QvsLib2Request MakeRequest(uint32_t adapterKey, void* frame, uint32_t frameLength, void* reply,
                           uint32_t replyCapacity, uint32_t dataElementOffset) {
    QvsLib2Request r{};
    r.size = sizeof r;
    r.adapterKey = adapterKey;
    r.signature = kRequestSignature;
    r.requestLength = frameLength;
    r.requestFrame = frame;
    r.replyCapacity = replyCapacity;
    r.reply = reply;
    r.frameLength = dataElementOffset;
    return r;
}

bool PassthroughIocStatusAccepted(uint16_t iocStatus) {
    const uint16_t s = iocStatus & message::kStatusMask;
    return s == iocstatus::kSuccess || s == iocstatus::kScsiDataOverrun || s == iocstatus::kScsiDataUnderrun;
}

QvsLib2Status QvsLib2IssueRequest(QvsLib2Request* request) {
    if (request == nullptr) return kQvsInvalidArgument;
    // What the buffer held before is no part of this reply: a reply shorter
    // than the buffer, or none at all, must not show it.
    if (request->reply != nullptr) PalMemSet(request->reply, 0, request->replyCapacity);
    DropAnswersUnlessRead(*request);
    bool handedOver = false;
    const QvsLib2Status status = TakeReplyStatus(request, Deliver(*request, &handedOver));
    if (g_library != nullptr) g_library->lastUnanswered = handedOver && status != kQvsOk ? 1 : 0;
    return status;
}

bool QvsLib2OutcomeUnknown(QvsLib2Status status) {
    return status != kQvsOk && g_library != nullptr && g_library->lastUnanswered != 0;
}

uint32_t QvsLib2ReplyLength(const void* reply, uint32_t capacity) {
    if (reply == nullptr || capacity <= message::kReplyLengthWords) return 0;
    const uint32_t own = 4u * wire::Get8(reply, message::kReplyLengthWords);
    return own < capacity ? own : capacity;
}

uint32_t ReplyLength(const QvsLib2Request& request) { return QvsLib2ReplyLength(request.reply, request.replyCapacity); }

QvsLib2Status TakeReplyStatus(QvsLib2Request* request, QvsLib2Status status) {
    PalMemSet(&request->status, 0, sizeof request->status);
    request->status.blockSize = sizeof request->status;
    if (g_library != nullptr) PalMemSet(&g_library->lastStatus, 0, sizeof g_library->lastStatus);

    const bool statusReadable = status == kQvsOk && request->signature == kRequestSignature &&
                                request->replyCapacity >= message::kMinimumReplyWithStatus && request->reply != nullptr;
    if (!statusReadable) return status;
    // A reply that stops before its status says nothing of how the request
    // went: the firmware may have carried it out or refused it.
    if (!ReplyHolds(*request, message::kIocStatus + 2)) return kQvsReplyCutShort;
    const uint16_t iocStatus = wire::Get16(request->reply, message::kIocStatus);
    if ((iocStatus & message::kLogInfoValid) && !ReplyHolds(*request, message::kIocLogInfo + 4)) {
        return kQvsReplyCutShort;
    }
    if (iocStatus != 0) {
        request->status.flags = kStatusHasIocStatus;
        request->status.iocStatus = iocStatus & message::kStatusMask;
        if (iocStatus & message::kLogInfoValid) {
            request->status.flags |= kStatusHasLogInfo;
            request->status.iocLogInfo = wire::Get32(request->reply, message::kIocLogInfo);
        }
        if (g_library != nullptr) g_library->lastStatus = request->status;
    }
    return status;
}

QvsLib2Status QvsLib2GetLastStatus(QvsLib2LastStatus* out) {
    if (out != nullptr) {
        if (g_library != nullptr) {
            *out = g_library->lastStatus;
        } else {
            PalMemSet(out, 0, sizeof *out);
        }
    }
    return kQvsOk;
}

QvsLib2Status QvsLib2GetLibraryVersion(QvsLib2LibraryVersion* version) {
    if (version == nullptr) return kQvsFailed;
    if (version->size > 7) {
        version->version[0] = 14;
        version->version[1] = 250;
        version->version[2] = 2;
    }
    return kQvsOk;
}
