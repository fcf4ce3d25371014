// Port Facts: what the firmware says about one of its ports.
#include "lib/api/port_facts.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/service_frames.h"
#include "lib/objects.h"
#include "lib/request.h"
#include "lib/service_request.h"
#include "platform/pal.h"

namespace pf = svc::portfacts;

QvsLib2Status QvsLib2GetPortFacts(const uint32_t* adapterKey, uint32_t port, void* buffer, uint32_t* size,
                                  QvsLib2LastStatus* status) {
    AdapterObject* adapter = nullptr;
    QvsLib2Status result = FindAdapter(adapterKey, &adapter);
    if (result != kQvsOk) return result;
    // The port number travels in a single request byte.
    if (port > 0xFF) return kQvsInvalidArgument;

    uint8_t request[pf::kRequestSize] = {};
    uint8_t replyFrame[pf::kReplySize] = {};
    wire::Put8(request, svc::kFunctionAt, pf::kFunction);
    wire::Put8(request, pf::kPortNumber, static_cast<uint8_t>(port));
    QvsLib2Request r = MakeRequest(adapter->id.key, request, pf::kRequestSize, replyFrame, pf::kReplySize);
    // The caller's status receives the firmware's answer to the request.
    result = IssueServiceRequest(r, status);
    // The caller gets the reply whole: every byte of it must be the reply's.
    if (result == kQvsOk && !ReplyHolds(r, pf::kReplySize)) result = kQvsReplyCutShort;
    if (result != kQvsOk) {
        // Zero tells the caller that no reply bytes were delivered.
        if (size != nullptr) *size = 0;
        return result;
    }
    // A null buffer or size skips the copy but still returns success; otherwise the copy is the
    // smaller of the caller's size and the reply's, and size reports it.
    if (buffer != nullptr && size != nullptr) {
        const uint32_t n = *size < pf::kReplySize ? *size : pf::kReplySize;
        PalMemCpy(buffer, replyFrame, n);
        *size = n;
    }
    return kQvsOk;
}
