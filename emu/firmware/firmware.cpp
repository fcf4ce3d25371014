/*
 * Answers one request by passing it through checks in a fixed order. These are the IOC state, the
 * minimum frame size, catching up background operations, fault rules, function lookup, readiness
 * and the function's own length. Only then does the function's handler run. Each refusal returns a
 * reply frame that carries just a status, built with NewReply and SetStatus. Data-in and sense are
 * finally cut to the capacities the host gave.
 */
#include "emu/firmware/firmware.h"

#include "emu/engine/raid_engine.h"
#include "emu/firmware/fault_rules.h"
#include "emu/firmware/request_log.h"
#include "emu/layouts/firmware_status.h"
#include "emu/layouts/message_frames.h"

namespace emu {

Bytes NewReply(const Request& request, size_t length) {
    Bytes reply(length, 0);
    // The length byte counts dwords, so a 20-byte reply carries 5.
    Put8(reply, layout::message::kReplyLengthWords, static_cast<uint8_t>(length / 4));
    Put8(reply, layout::message::kFunction, FunctionOf(request));
    return reply;
}

void SetStatus(Bytes& reply, uint16_t iocStatus, uint32_t logInfo) {
    // A nonzero logInfo also sets the log-info-valid bit in the status.
    if (logInfo) iocStatus |= ioc_status::kLogInfoValid;
    Put16(reply, layout::message::kIocStatus, iocStatus);
    Put32(reply, layout::message::kLogInfo, logInfo);
}

Reply ProcessRequest(Adapter& adapter, const Request& request) {
    const LoggedRequest logged(adapter, request);
    Reply reply;
    // A faulted or reset IOC processes nothing; the host sees no reply.
    if (adapter.iocState == IocState::Fault || adapter.iocState == IocState::Reset) {
        reply.noReply = true;
        return reply;
    }
    // A frame too short for the common header gets a fixed 20-byte reply before its function is
    // even looked up.
    if (request.frame.size() < layout::message::kMinimumFrame) {
        reply.frame = NewReply(request, 20);
        SetStatus(reply.frame, ioc_status::kInvalidField);
        return reply;
    }
    // Background operations run while nobody asks; the firmware catches up
    // with its clock before it looks at the request.
    reply.changed = raid::AdvanceOperations(adapter);
    // Fault rules see the adapter after operations have advanced. A matching rule may replace the
    // reply, including its changed flag.
    if (ApplyFaultRules(adapter, request, reply)) return reply;

    const FunctionEntry* entry = FindFunction(FunctionOf(request));
    if (!entry) {
        reply.frame = NewReply(request, 20);
        SetStatus(reply.frame, ioc_status::kInvalidFunction);
        return reply;
    }
    // Before IOC Init, only the handshake functions are served.
    if (adapter.iocState != IocState::Operational && !entry->servedWhenReady) {
        reply.frame = NewReply(request, entry->replyLength);
        SetStatus(reply.frame, ioc_status::kInvalidState);
        return reply;
    }
    if (request.frame.size() < entry->requestLength) {
        reply.frame = NewReply(request, entry->replyLength);
        SetStatus(reply.frame, ioc_status::kInvalidField);
        return reply;
    }
    // The handler receives a reply whose length and function bytes are already set.
    reply.frame = NewReply(request, entry->replyLength);
    entry->handler(adapter, request, reply);
    // Handlers may produce more data than the host can take; the excess is dropped here.
    if (reply.dataIn.size() > request.dataInCapacity) reply.dataIn.resize(request.dataInCapacity);
    if (reply.sense.size() > request.senseCapacity) reply.sense.resize(request.senseCapacity);
    return reply;
}

}  // namespace emu
