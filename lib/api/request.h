// One request/reply exchange with a controller, and the last-status record.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "lib/api/wire/message_header.h"

struct QvsLib2LastStatus {
    uint32_t blockSize;
    uint32_t flags;  // kStatusHasIocStatus, kStatusHasLogInfo
    uint16_t iocStatus;  // low 15 bits of the reply's IOCStatus
    uint32_t iocLogInfo;
};

constexpr uint32_t kStatusHasIocStatus = 0x1;
constexpr uint32_t kStatusHasLogInfo = 0x2;

// Without this signature the reply's status is not examined.
constexpr uint32_t kRequestSignature = 0x392A8C9F;

// Built by the caller, zero-filled first, one per exchange.
struct QvsLib2Request {
    uint32_t size;  // sizeof(QvsLib2Request)
    uint32_t adapterKey;
    uint32_t signature;
    QvsLib2LastStatus status;  // written by QvsLib2IssueRequest
    uint32_t requestLength;
    void* requestFrame;
    uint32_t dataOutLength;
    void* dataOut;
    uint32_t replyCapacity;
    void* reply;
    uint32_t dataInLength;
    void* dataIn;
    uint32_t senseLength;
    void* sense;
    uint32_t timeoutSeconds;  // 0: the transport's default
    uint32_t frameLength;     // offset of the data element in the request frame
};

struct QvsLib2LibraryVersion {
    uint32_t size;
    uint8_t version[3];
};

// A signed descriptor for one exchange: the frame, its reply buffer, and
// where in the frame a data element belongs (0: no data). Data buffers and
// the timeout are the caller's to add.
QvsLib2Request MakeRequest(uint32_t adapterKey, void* frame, uint32_t frameLength, void* reply,
                           uint32_t replyCapacity, uint32_t dataElementOffset = 0);

// Sends one request; a firmware error is reported through the status block
// and the last status, not as a failed call.
QvsLib2Status QvsLib2IssueRequest(QvsLib2Request* request);
QvsLib2Status QvsLib2GetLastStatus(QvsLib2LastStatus* status);
// True when an operation failed with status after its last request reached
// the controller without a whole reply coming back (none, a late one, one
// cut short before its status, a failed exchange): a change it asked for may
// or may not have been made, and only a fresh read can tell which. A refusal
// in a whole reply, or a failure before anything was sent, is not unknown.
bool QvsLib2OutcomeUnknown(QvsLib2Status status);
// The bytes of a reply that its own length (its message length byte, in
// 4-byte words) covers, never more than capacity. A field past them was not
// sent: a caller that reads its own frame's reply past the status checks
// this first.
uint32_t QvsLib2ReplyLength(const void* reply, uint32_t capacity);
QvsLib2Status QvsLib2GetLibraryVersion(QvsLib2LibraryVersion* version);
