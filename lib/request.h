// What the library's own exchanges share beyond the public descriptor.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"

// Whether a pass-through's IOCStatus lets its data and results stand: a data
// phase that moved less or more than the frame's length still completed.
bool PassthroughIocStatusAccepted(uint16_t iocStatus);

// The bytes of the request's reply that its own length (the message length
// byte, in 4-byte words) covers, never more than the reply buffer holds. A
// field past them was not sent: it is not this reply's, whatever the buffer
// holds there.
uint32_t ReplyLength(const QvsLib2Request& request);
// Whether the reply's own length covers its first `bytes` bytes.
inline bool ReplyHolds(const QvsLib2Request& request, uint32_t bytes) { return ReplyLength(request) >= bytes; }

// Fills the request's status block and the library's last status from its
// reply, for an exchange that ended with status; returns status, or
// kQvsReplyCutShort when the reply's own length does not reach its status
// (or the log info its status says it carries).
QvsLib2Status TakeReplyStatus(QvsLib2Request* request, QvsLib2Status status);
