// What the library's own exchanges share beyond the public descriptor.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"

// Whether a pass-through's IOCStatus lets its data and results stand: a data
// phase that moved less or more than the frame's length still completed.
bool PassthroughIocStatusAccepted(uint16_t iocStatus);

// Fills the request's status block and the library's last status from its
// reply, for an exchange that ended with status; returns status.
QvsLib2Status TakeReplyStatus(QvsLib2Request* request, QvsLib2Status status);
