#include "emu/firmware/fault_rules.h"

#include <cerrno>

#include "emu/layouts/firmware_status.h"

namespace emu {

namespace {

bool Matches(const FaultRule& f, const Request& r) {
    uint8_t function = FunctionOf(r);
    if (f.function >= 0 && f.function != function) return false;
    const Bytes& m = r.frame;
    switch (function) {
    case 0x04:
        if (f.action >= 0 && f.action != Get8(m, 0)) return false;
        if (f.pageType >= 0 && f.pageType != (Get8(m, 23) & 0x0F)) return false;
        if (f.pageNumber >= 0 && f.pageNumber != Get8(m, 22)) return false;
        if (f.extPageType >= 0 && f.extPageType != Get8(m, 6)) return false;
        if (f.pageAddress >= 0 && f.pageAddress != Get32(m, 24)) return false;
        break;
    case 0x00:
    case 0x16:
        if (f.handle >= 0 && f.handle != Get16(m, 0)) return false;
        if (f.cdbOpcode >= 0 && f.cdbOpcode != Get8(m, 64)) return false;
        break;
    case 0x1C:
        if (f.handle >= 0 && f.handle != Get16(m, 0)) return false;
        if (f.cdbOpcode >= 0 && f.cdbOpcode != Get8(m, 30)) return false;  // ATA command in the FIS
        break;
    case 0x15:
        if (f.action >= 0 && f.action != Get8(m, 0)) return false;
        break;
    case 0x18:
        if (f.action >= 0 && f.action != Get8(m, 4)) return false;
        break;
    default:
        break;
    }
    return true;
}

}  // namespace

bool AdapterVanished(const Adapter& adapter) {
    for (const FaultRule& f : adapter.faults)
        if (f.vanish && f.seen > f.skip) return true;
    return false;
}

bool ApplyFaultRules(Adapter& adapter, const Request& request, Reply& reply) {
    if (AdapterVanished(adapter)) {
        reply.failErrno = ENODEV;
        return true;
    }
    const uint8_t function = FunctionOf(request);
    for (FaultRule& f : adapter.faults) {
        if (!Matches(f, request)) continue;
        if (f.count && f.seen >= f.skip + f.count) continue;  // used up
        ++f.seen;
        reply.changed = true;
        if (f.seen <= f.skip) continue;
        if (f.vanish || f.errnoValue) {
            reply.failErrno = f.vanish ? ENODEV : f.errnoValue;
            return true;
        }
        if (f.noReply) {
            reply.noReply = true;
            return true;
        }
        if (f.iocStatus) {
            const FunctionEntry* entry = FindFunction(FunctionOf(request));
            reply.frame = NewReply(request, entry ? entry->replyLength : 20);
            if (FunctionOf(request) == 0x04) {
                // Configuration replies echo the action and page header.
                Put8(reply.frame, 0, Get8(request.frame, 0));
                for (int i = 20; i < 24; ++i) Put8(reply.frame, i, Get8(request.frame, i));
            }
            SetStatus(reply.frame, static_cast<uint16_t>(f.iocStatus & 0x7FFF), f.iocLogInfo);
            if (f.truncateReply >= 0) ApplyReplyTruncation(f.truncateReply, reply);
            if (f.halfReply) ApplyHalfReply(reply);
            reply.latePolls = f.lateReply;
            return true;
        }
        const bool readsElsewhere = f.asPageAddress >= 0 && function == 0x04 && request.frame.size() >= 28;
        if (f.truncateReply >= 0 || f.halfReply || f.lateReply >= 0 || readsElsewhere) {
            // The request is carried out as usual (without the rules, so
            // this rule cannot match again), for the page address the rule
            // names, and only its reply is cut short or held back: a get-next
            // read that answers an object the walk has met already, a reply
            // missing its end, or one that comes late.
            Request asked = request;
            if (readsElsewhere) Put32(asked.frame, 24, static_cast<uint32_t>(f.asPageAddress));
            std::vector<FaultRule> rules;
            rules.swap(adapter.faults);
            Reply normal = ProcessRequest(adapter, asked);
            rules.swap(adapter.faults);
            ApplyReplyTruncation(f.truncateReply, normal);
            if (f.halfReply) ApplyHalfReply(normal);
            normal.changed = true;
            normal.latePolls = f.lateReply;
            reply = std::move(normal);
            return true;
        }
    }
    return false;
}

// A firmware that sends a short reply says so: the length byte of what it
// sent counts the whole dwords it sent. A cut that leaves no length byte
// says nothing.
void ApplyReplyTruncation(int bytes, Reply& reply) {
    if (bytes < 0 || reply.frame.size() <= static_cast<size_t>(bytes)) return;
    reply.frame.resize(static_cast<size_t>(bytes));
    reply.cutShort = true;
    if (reply.frame.size() > layout::message::kReplyLengthWords)
        Put8(reply.frame, layout::message::kReplyLengthWords, static_cast<uint8_t>(reply.frame.size() / 4));
}

void ApplyHalfReply(Reply& reply) {
    // The status words stay whole, so the host reads a status that says
    // success; only the length byte tells it the data are incomplete.
    constexpr size_t kStatusEnd = layout::message::kLogInfo + 4;
    if (reply.frame.size() <= kStatusEnd) return;
    const size_t kept = (kStatusEnd + (reply.frame.size() - kStatusEnd) / 2) & ~size_t{3};
    reply.frame.resize(kept);
    reply.cutShort = true;
    Put8(reply.frame, layout::message::kReplyLengthWords, static_cast<uint8_t>(kept / 4));
}

}  // namespace emu
