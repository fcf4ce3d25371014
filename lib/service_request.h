// The exchange shared by the adapter services: one request, its status block
// handed to the caller, a firmware error reported as failure.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "lib/request.h"

// Issues the request; *status (when given) receives its status block. 1 when
// the firmware answered with a nonzero IOCStatus.
QvsLib2Status IssueServiceRequest(QvsLib2Request& request, QvsLib2LastStatus* status);
