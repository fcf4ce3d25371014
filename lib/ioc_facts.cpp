#include "lib/ioc_facts.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/ioc_facts.h"
#include "lib/api/wire/message_header.h"
#include "lib/objects.h"
#include "lib/request.h"
#include "platform/pal.h"

bool IsSasIrProduct(const uint8_t* iocFacts) {
    return (wire::Get16(iocFacts, facts::kProductId) & facts::kProductTypeMask) == facts::kProductTypeSasIr;
}

QvsLib2Status QvsLib2GetIocFacts(const uint32_t* adapterKey, void* buffer, uint32_t* size,
                                 QvsLib2LastStatus* status) {
    AdapterObject* adapter = nullptr;
    QvsLib2Status result = FindAdapter(adapterKey, &adapter);
    if (result != kQvsOk) return result;

    uint8_t request[facts::kRequestSize] = {};
    uint8_t replyFrame[kIocFactsSize] = {};
    wire::Put8(request, message::kFunction, function::kIocFacts);
    QvsLib2Request r = MakeRequest(adapter->id.key, request, facts::kRequestSize, replyFrame, kIocFactsSize);
    result = QvsLib2IssueRequest(&r);
    if (result == kQvsOk && wire::Get16(replyFrame, message::kIocStatus) != 0) result = kQvsFailed;
    // The Facts are kept whole and read anywhere: every byte must be the reply's.
    if (result == kQvsOk && !ReplyHolds(r, kIocFactsSize)) result = kQvsReplyCutShort;
    // Every controller takes at least one request at a time: Facts without
    // a credit were cut short, and their zeros would read as a firmware
    // without integrated RAID.
    if (result == kQvsOk && wire::Get16(replyFrame, facts::kRequestCredit) == 0) result = kQvsFailed;
    if (status != nullptr) *status = r.status;
    if (result != kQvsOk) {
        if (size != nullptr) *size = 0;
        return result;
    }
    if (buffer != nullptr && size != nullptr) {
        const uint32_t n = *size < kIocFactsSize ? *size : kIocFactsSize;
        PalMemCpy(buffer, replyFrame, n);
        *size = n;
    }
    return kQvsOk;
}
