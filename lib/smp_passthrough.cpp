// SMP passthrough: one management frame to an expander by SAS address.
#include "lib/api/smp_passthrough.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/service_frames.h"
#include "lib/objects.h"
#include "lib/request.h"
#include "lib/service_request.h"

namespace fr = svc::smp;

// Forwards a caller-built SMP request frame to the expander at rec->sasAddress and copies back the
// SAS status and the length of the response that arrived.
QvsLib2Status QvsLib2SmpPassthrough(const uint32_t* adapterKey, SmpPassthrough* rec) {
    // A null record, or one whose recordSize differs from this build's SmpPassthrough, is refused
    // before any other field is read.
    if (rec == nullptr || rec->recordSize != sizeof(SmpPassthrough)) return kQvsBadRecordSize;
    AdapterObject* adapter = nullptr;
    QvsLib2Status status = FindAdapter(adapterKey, &adapter);
    if (status != kQvsOk) return status;
    // The frame carries the request length in 16 bits.
    if (rec->request == nullptr || rec->requestLength == 0 || rec->requestLength > 0xFFFF) return kQvsInvalidArgument;
    // A zero responseCapacity means no response is wanted, so response may then be null; any
    // nonzero capacity needs a buffer.
    if (rec->responseCapacity != 0 && rec->response == nullptr) return kQvsInvalidArgument;

    uint8_t request[fr::kRequestSize] = {};
    uint8_t replyFrame[fr::kReplySize] = {};
    wire::Put8(request, fr::kPhysicalPort, fr::kAnyPort);
    wire::Put8(request, svc::kFunctionAt, fr::kFunction);
    wire::Put16(request, fr::kRequestDataLength, static_cast<uint16_t>(rec->requestLength));
    wire::Put64(request, fr::kSasAddress, rec->sasAddress);
    QvsLib2Request r = MakeRequest(adapter->id.key, request, fr::kRequestSize, replyFrame, fr::kReplySize,
                                   fr::kRequestSize);
    r.dataOut = rec->request;
    r.dataOutLength = rec->requestLength;
    // With no room for a response, no data-in buffer is handed to the request.
    r.dataIn = rec->responseCapacity != 0 ? rec->response : nullptr;
    r.dataInLength = rec->responseCapacity;
    r.timeoutSeconds = rec->timeoutSeconds;
    // The firmware's completion status goes into rec->status; a transport failure returns before
    // the reply frame is read.
    status = IssueServiceRequest(r, &rec->status);
    if (status != kQvsOk) return status;
    // The reply must reach at least the SAS status byte before that byte is read.
    if (!ReplyHolds(r, fr::kReplySasStatus + 1)) return kQvsReplyCutShort;
    rec->sasStatus = wire::Get8(replyFrame, fr::kReplySasStatus);
    const uint32_t length = wire::Get16(replyFrame, fr::kReplyResponseDataLength);
    // The reported length is clamped to the caller's capacity: 40 bytes reported into a 32-byte
    // buffer gives responseLength 32.
    rec->responseLength = length < rec->responseCapacity ? length : rec->responseCapacity;
    return kQvsOk;
}
