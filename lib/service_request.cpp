/*
 * Issues one adapter service request, copies its status block out when a pointer is given, and
 * reports a nonzero masked IOCStatus as kQvsFailed.
 */
#include "lib/service_request.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/message_header.h"

QvsLib2Status IssueServiceRequest(QvsLib2Request& request, QvsLib2LastStatus* status) {
    QvsLib2Status result = QvsLib2IssueRequest(&request);
    if (status != nullptr) *status = request.status;
    if (result == kQvsOk && (wire::Get16(request.reply, message::kIocStatus) & message::kStatusMask) != 0) {
        result = kQvsFailed;
    }
    return result;
}
