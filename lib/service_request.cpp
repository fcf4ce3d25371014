#include "lib/service_request.h"

#include "lib/api/qvslib2.h"
#include "lib/api/wire.h"

QvsLib2Status IssueServiceRequest(QvsLib2Request& request, QvsLib2LastStatus* status) {
    QvsLib2Status result = QvsLib2IssueRequest(&request);
    if (status != nullptr) *status = request.status;
    if (result == kQvsOk && (wire::Get16(request.reply, reply::kIocStatus) & reply::kStatusMask) != 0) {
        result = kQvsFailed;
    }
    return result;
}
