// The firmware: answers one request frame (with its data-out buffer) with a
// reply frame, data-in and sense data, the way the controller would. It never
// trusts the request: any length, any content gets a reply or an error status.
#pragma once

#include <cstdint>

#include "emu/layouts/message_frames.h"
#include "emu/model/model.h"

namespace emu {

struct Request {
    Bytes frame;
    Bytes dataOut;
    uint32_t dataInCapacity = 0;  // bytes the host can take
    uint32_t senseCapacity = 0;
};

struct Reply {
    Bytes frame;      // empty when there is no reply frame
    Bytes dataIn;     // never longer than the request's capacity
    Bytes sense;
    bool noReply = false;  // the firmware never answers (a fault rule)
    int failErrno = 0;     // the driver fails the request (a fault rule)
    bool changed = false;  // the request changed state that is saved
    int latePolls = -1;    // the message unit holds the reply back (FaultRule::lateReply)
    bool cutShort = false;  // a fault rule cut the frame: it goes as a frame, never as a bare success
};

// Processes one request for the adapter. Never throws for bad input.
Reply ProcessRequest(Adapter& adapter, const Request& request);

// Helpers for the function handlers.
Bytes NewReply(const Request& request, size_t length);
void SetStatus(Bytes& reply, uint16_t iocStatus, uint32_t logInfo = 0);
inline uint8_t FunctionOf(const Request& r) { return Get8(r.frame, layout::message::kFunction); }

using FunctionHandler = void (*)(Adapter&, const Request&, Reply&);

struct FunctionEntry {
    uint8_t function;
    uint16_t requestLength;  // shorter frames are refused with an invalid-field status
    uint16_t replyLength;
    bool servedWhenReady;    // answered before IOC Init (handshake messages)
    FunctionHandler handler;
};

const FunctionEntry* FindFunction(uint8_t function);

}  // namespace emu
