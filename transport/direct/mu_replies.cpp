// The reply side of the queues. Every reply descriptor names the message
// slot of the request that caused it; a reply is handed only to the
// request waiting in that slot, and only when it answers that request's
// function. A reply that comes after its request gave up is taken off the
// queue and dropped, and its slot and data areas are free again.
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/scsi_io.h"
#include "transport/direct/message_unit.h"
#include "transport/direct/mu_profile.h"

using namespace mu;

namespace {

struct Posted {
    uint8_t* at;
    uint8_t type;
    uint16_t slot;
    uint32_t frameAddress;
};

Posted Peek(const MuAdapter& a) {
    const MuState& q = a.queues;
    uint8_t* at = static_cast<uint8_t*>(q.replyPostQueue.host) + q.replyPostHostIndex * kReplyDescriptorSize;
    return {at, static_cast<uint8_t>(wire::Get8(at, replydesc::kFlags) & replydesc::kTypeMask),
            wire::Get16(at, replydesc::kSlot), wire::Get32(at, replydesc::kFrameAddress)};
}

bool WithFrame(const Posted& d) { return d.type != replydesc::kTypeScsiSuccess; }

bool NamesOurFrame(const MuAdapter& a, const Posted& d) {
    return WithFrame(d) && d.frameAddress == static_cast<uint32_t>(a.queues.replyFramePool.device);
}

bool Owed(const MuAdapter& a, uint16_t slot) {
    return slot >= 1 && slot <= a.queues.slotCount && slot <= kMuRequestSlots && a.queues.slots[slot - 1].owed;
}

uint16_t Advance(uint16_t index) { return static_cast<uint16_t>((index + 1) % kQueueDepth); }

void Copy(void* to, const void* from, uint32_t n) {
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    for (uint32_t i = 0; i < n; ++i) d[i] = s[i];
}

void Fill(void* to, uint8_t value, uint32_t n) {
    auto* d = static_cast<uint8_t*>(to);
    for (uint32_t i = 0; i < n; ++i) d[i] = value;
}

uint32_t Smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

bool CarriesSense(uint8_t function) {
    return function == function::kScsiIo || function == function::kRaidScsiPassthrough;
}

// Clears the descriptor, gives its frame back when it is ours, and moves
// the post index on.
QvsLib2Status Consume(MuAdapter& a, const Posted& d) {
    MuState& q = a.queues;
    QvsLib2Status status = kQvsOk;
    if (NamesOurFrame(a, d)) {
        // Its header is cleared before it goes back: a later reply that
        // stops before its own length byte must not show this one's.
        Fill(q.replyFramePool.host, 0, message::kFunction + 1);
        q.replyFreeHostIndex = Advance(q.replyFreeHostIndex);
        if (!PalRegWrite32(a.window, reg::kReplyFreeIndex, q.replyFreeHostIndex)) status = kQvsFailed;
    }
    for (uint32_t i = 0; i < kReplyDescriptorSize; ++i) d.at[i] = 0xFF;
    q.replyPostHostIndex = Advance(q.replyPostHostIndex);
    if (!PalRegWrite32(a.window, reg::kReplyPostIndex, q.replyPostHostIndex)) return kQvsFailed;
    if (kBuild.readBackReplyPostIndex) {
        uint32_t ignored = 0;
        PalRegRead32(a.window, reg::kReplyPostIndex, &ignored);
    }
    return status;
}

QvsLib2Status DropOwed(MuAdapter& a, const Posted& d) {
    MuSettleSlot(a, d.slot);
    return Consume(a, d);
}

// The reply frame is read before the frame goes back: the controller may
// fill it with the next reply as soon as it has it. Only as much as the
// reply's own length says is this reply's; the rest of the caller's buffer
// is cleared, so that nothing of an earlier reply passes for part of it.
void CopyReplyFrame(MuAdapter& a, uint16_t slot, QvsLib2Request& r) {
    const MuState& q = a.queues;
    if (r.reply == nullptr) return;
    const auto* replyFrame = static_cast<const uint8_t*>(q.replyFramePool.host);
    const uint32_t own = Smaller(4u * wire::Get8(replyFrame, message::kReplyLengthWords), MuReplyFrameBytes(a));
    const uint32_t taken = Smaller(r.replyCapacity, own);
    Copy(r.reply, replyFrame, taken);
    Fill(static_cast<uint8_t*>(r.reply) + taken, 0, r.replyCapacity - taken);
    if (kBuild.senseBuffer && r.sense != nullptr && own > scsiio::kReplyScsiState &&
        CarriesSense(wire::Get8(replyFrame, message::kFunction)) &&
        (wire::Get8(replyFrame, scsiio::kReplyScsiState) & scsiio::kStateSenseValid)) {
        Copy(r.sense, MuSlotHost(q.senseBuffer, kSenseBufferBytes, slot), Smaller(r.senseLength, kSenseBufferBytes));
    }
}

// A SCSI request that completed without a frame succeeded in full; the
// caller's reply says so in a reply of its own length, as any reply does.
void WriteFramelessSuccess(const MuAdapter& a, uint8_t function, QvsLib2Request& r) {
    if (r.reply == nullptr) return;
    Fill(r.reply, 0, r.replyCapacity);
    const uint32_t words = Smaller(Smaller(r.replyCapacity, MuReplyFrameBytes(a)) / 4, 0xFF);
    if (r.replyCapacity > message::kFunction) {
        wire::Put8(r.reply, message::kReplyLengthWords, static_cast<uint8_t>(words));
        wire::Put8(r.reply, message::kFunction, function);
    }
}

QvsLib2Status TakeOurs(MuAdapter& a, const Posted& d, uint8_t function, QvsLib2Request& r) {
    // A frame that is not ours is no reply we can read: left where it is.
    if (WithFrame(d) && !NamesOurFrame(a, d)) return kQvsFailed;
    // Only SCSI requests complete without a frame; a frame must echo the
    // function it answers.
    const auto* replyFrame = static_cast<const uint8_t*>(a.queues.replyFramePool.host);
    const bool answers = WithFrame(d) ? wire::Get8(replyFrame, message::kFunction) == function : CarriesSense(function);
    if (answers && WithFrame(d)) CopyReplyFrame(a, d.slot, r);
    if (answers && !WithFrame(d)) WriteFramelessSuccess(a, function, r);
    const QvsLib2Status taken = Consume(a, d);
    return answers ? taken : kQvsFailed;
}

}  // namespace

QvsLib2Status MuDrainReplies(MuAdapter& a) {
    // The queue holds at most kQueueDepth descriptors.
    for (uint32_t n = 0; n < kQueueDepth; ++n) {
        const Posted d = Peek(a);
        if (d.type == replydesc::kTypeUnused) return kQvsOk;
        const QvsLib2Status status = Owed(a, d.slot) ? DropOwed(a, d) : Consume(a, d);
        if (status != kQvsOk) return status;
    }
    return kQvsOk;
}

QvsLib2Status MuClaimSlot(MuAdapter& a, uint32_t polls, uint16_t* slot) {
    for (;;) {
        const QvsLib2Status drained = MuDrainReplies(a);
        if (drained != kQvsOk) return drained;
        for (uint16_t s = 1; s <= a.queues.slotCount && s <= kMuRequestSlots; ++s) {
            if (!a.queues.slots[s - 1].owed) {
                *slot = s;
                return kQvsOk;
            }
        }
        // Every slot waits for a reply the controller still owes.
        if (polls == 0) return kBuild.replyTimeout;
        PalStallUs(kReplyPollUs);
        --polls;
        uint32_t status = 0;
        if (!PalRegRead32(a.window, reg::kIntStatus, &status)) return kQvsFailed;
    }
}

QvsLib2Status MuAwaitReply(MuAdapter& a, uint16_t slot, uint8_t function, uint32_t polls, QvsLib2Request& r,
                           bool* timedOut) {
    *timedOut = false;
    for (;;) {
        uint32_t status = 0;
        if (!PalRegRead32(a.window, reg::kIntStatus, &status)) return kQvsFailed;
        if (status & intr::kReplyPosted) {
            const Posted d = Peek(a);
            if (d.type == replydesc::kTypeUnused) return kQvsFailed;
            if (d.slot == slot) return TakeOurs(a, d, function, r);
            // Another request's reply is left alone, unless that request
            // gave up waiting for it: then it is dropped, and the wait goes on.
            if (!Owed(a, d.slot)) return kQvsFailed;
            const QvsLib2Status dropped = DropOwed(a, d);
            if (dropped != kQvsOk) return dropped;
            continue;
        }
        if (polls == 0) {
            *timedOut = true;
            return kBuild.replyTimeout;
        }
        PalStallUs(kReplyPollUs);
        --polls;
    }
}

void MuOweReply(MuAdapter& a, uint16_t slot, DmaBuffer& dataOut, DmaBuffer& dataIn) {
    MuSlot& s = a.queues.slots[slot - 1];
    s.owed = true;
    s.dataOut = dataOut;
    s.dataIn = dataIn;
    dataOut = DmaBuffer{};
    dataIn = DmaBuffer{};
}

void MuSettleSlot(MuAdapter& a, uint16_t slot) {
    MuSlot& s = a.queues.slots[slot - 1];
    if (s.dataOut.host != nullptr) PalDmaFree(a.window, &s.dataOut);
    if (s.dataIn.host != nullptr) PalDmaFree(a.window, &s.dataIn);
    s.owed = false;
}
