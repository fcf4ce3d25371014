// Bringing a probed controller to OPERATIONAL with the host's queues, and
// giving the buffers back at exit.
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/ioc_facts.h"
#include "lib/api/wire/ioc_init.h"
#include "lib/api/wire/message_header.h"
#include "transport/direct/message_unit.h"
#include "transport/direct/mu_profile.h"

using namespace mu;

namespace {

// When both scans are skipped, MuInitialize stops before Port Enable.
constexpr uint32_t kDiscoverSkipDeviceScan = 0x00000001;
constexpr uint32_t kDiscoverSkipRaidScan = 0x00000004;

uint32_t High(uint64_t address) { return static_cast<uint32_t>(address >> 32); }

bool AllocateQueues(MuAdapter& a) {
    MuState& q = a.queues;
    struct Area {
        DmaBuffer* buffer;
        uint32_t size;
    };
    // slotCount must be set before the sizes because the request frames and sense buffers take one
    // piece per slot. For example, 32 frame words and a credit of 10 give 128-byte frames times 4
    // slots, 512 bytes.
    q.slotCount = MuSlotCount(a);
    const Area areas[] = {
        {&q.requestFrame, MuRequestFrameBytes(a) * q.slotCount},
        {&q.replyPostQueue, kReplyPostQueueBytes},
        {&q.replyFramePool, MuReplyFrameBytes(a) * kReplyFramesAllocated},
        {&q.replyFreeQueue, kReplyFreeQueueBytes},
        {&q.senseBuffer, kBuild.senseBuffer ? kSenseBufferBytes * q.slotCount : 0},
    };
    for (const Area& area : areas) {
        // A zero-size sense buffer is what builds without one ask for, so it is left unallocated;
        // any other area is always requested.
        if (area.size == 0 && area.buffer == &q.senseBuffer) continue;
        // A second attempt after a failed one keeps what the first obtained.
        if (area.buffer->host != nullptr) continue;
        // On failure the areas already obtained stay in place; a retry keeps them, and MuRelease
        // frees them.
        if (!PalDmaAlloc(a.window, area.size, area.buffer)) return false;
    }
    return true;
}

// The firmware addresses request frames by slot from a base; slot 1 must
// land on our one frame.
void BuildIocInit(const MuAdapter& a, uint8_t* m) {
    const MuState& q = a.queues;
    const uint32_t frameBytes = MuRequestFrameBytes(a);
    wire::Put8(m, iocinit::kWhoInit, iocinit::kWhoInitHostDriver);
    wire::Put8(m, message::kFunction, function::kIocInit);
    wire::Put16(m, iocinit::kMessageVersion, iocinit::kMessageVersionValue);
    wire::Put16(m, iocinit::kHeaderVersion, iocinit::kHeaderVersionValue);
    wire::Put16(m, iocinit::kRequestFrameWords, static_cast<uint16_t>(frameBytes / 4));
    wire::Put16(m, iocinit::kReplyPostDepth, kQueueDepth);
    wire::Put16(m, iocinit::kReplyFreeDepth, kQueueDepth);
    // The high halves of the sense and reply addresses are sent only in builds that set
    // highAddressWords.
    if (kBuild.highAddressWords) {
        wire::Put32(m, iocinit::kSenseAddressHigh, High(q.senseBuffer.device));
        wire::Put32(m, iocinit::kReplyAddressHigh, High(q.replyFramePool.device));
    }
    // The base is set back by kMessageSlot frames. With 128-byte frames, kMessageSlot 1 and
    // requestFrame at device address 0x10000, the base is 0xFF80, and base + 1 * 128 lands on the
    // first frame.
    wire::Put64(m, iocinit::kRequestFrameBase, q.requestFrame.device - kMessageSlot * frameBytes);
    wire::Put64(m, iocinit::kReplyPostQueue, q.replyPostQueue.device);
    wire::Put64(m, iocinit::kReplyFreeQueue, q.replyFreeQueue.device);
}

// A reply that stops before its status accepted nothing.
bool MessageAccepted(MuAdapter& a, const uint8_t* request, uint32_t requestBytes, uint32_t replyBytes) {
    uint8_t reply[kLargestHandshake] = {};
    // The handshake must succeed, the reply's length byte must cover the two-byte IocStatus field,
    // and that field must be zero.
    return MuHandshakeMessage(a, request, requestBytes, reply, replyBytes, kBuild.handshakeSeconds) &&
           MuHandshakeReplyHolds(reply, message::kIocStatus + 2) && wire::Get16(reply, message::kIocStatus) == 0;
}

void WaitOperational(MuAdapter& a) {
    // Gives up silently after kOperationalPolls stalls of kOperationalPollUs each; the caller goes
    // on either way.
    for (uint32_t polls = 0; polls < kOperationalPolls; ++polls) {
        if (MuStateOf(MuReadState(a)) == state::kOperational) return;
        PalStallUs(kOperationalPollUs);
    }
}

void Free(MuAdapter& a, DmaBuffer& buffer) {
    // Areas that were never allocated still have a null host pointer and are skipped, so a release
    // after a partial AllocateQueues frees only what exists.
    if (buffer.host != nullptr) PalDmaFree(a.window, &buffer);
}

}  // namespace

// The Facts give frame sizes in 4-byte words, so 32 words make 128 bytes; Facts that were never
// read give 0.
uint32_t MuRequestFrameBytes(const MuAdapter& a) { return wire::Get16(a.iocFacts, facts::kRequestFrameWords) * 4u; }
uint32_t MuReplyFrameBytes(const MuAdapter& a) { return wire::Get8(a.iocFacts, facts::kReplyFrameWords) * 4u; }

uint16_t MuSlotCount(const MuAdapter& a) {
    const uint16_t credit = wire::Get16(a.iocFacts, facts::kRequestCredit);
    // A zero credit still yields one slot; otherwise the credit is capped at kMuRequestSlots, so a
    // credit of 2 gives 2 and a credit of 100 gives 4.
    if (credit == 0) return 1;
    return credit < kMuRequestSlots ? credit : kMuRequestSlots;
}

QvsLib2Status MuInitialize(MuAdapter& a, uint32_t discoveryFlags) {
    const uint32_t s = MuStateOf(MuReadState(a));
    // Only READY or OPERATIONAL is accepted, and the check comes before any buffer is allocated.
    if (s != state::kReady && s != state::kOperational) return kQvsNotReady;
    if (!AllocateQueues(a)) return kQvsMuInitFailed;

    uint8_t init[iocinit::kSize] = {};
    BuildIocInit(a, init);
    if (!MessageAccepted(a, init, sizeof init, iocinit::kReplySize)) return kQvsMuInitFailed;
    // A controller slow to report OPERATIONAL may still take requests; the
    // first request will tell.
    WaitOperational(a);

    const QvsLib2Status primed = MuPrimeReplyQueues(a);
    if (primed != kQvsOk) return primed;
    if ((discoveryFlags & kDiscoverSkipDeviceScan) && (discoveryFlags & kDiscoverSkipRaidScan)) return kQvsOk;
    uint8_t enable[portenable::kRequestSize] = {};
    wire::Put8(enable, message::kFunction, function::kPortEnable);
    return MessageAccepted(a, enable, sizeof enable, portenable::kReplySize) ? kQvsOk : kQvsFailed;
}

QvsLib2Status MuPrimeReplyQueues(MuAdapter& a) {
    MuState& q = a.queues;
    auto* post = static_cast<uint8_t*>(q.replyPostQueue.host);
    // Every post-queue byte is set to 0xFF before the controller can write a descriptor there.
    for (uint32_t i = 0; i < kReplyPostQueueBytes; ++i) post[i] = 0xFF;
    // Every free entry names the first frame: one reply is outstanding at most.
    const uint32_t frame0 = static_cast<uint32_t>(q.replyFramePool.device);
    for (uint32_t i = 0; i < kQueueDepth; ++i) wire::Put32(q.replyFreeQueue.host, i * 4, frame0);
    // A free index of 1 gives the controller exactly one free entry, and a post index of 0 means
    // nothing has been consumed yet.
    q.replyFreeHostIndex = 1;
    q.replyPostHostIndex = 0;
    uint32_t status = 0;
    if (!PalRegWrite32(a.window, reg::kReplyFreeIndex, q.replyFreeHostIndex) ||
        !PalRegWrite32(a.window, reg::kReplyPostIndex, q.replyPostHostIndex) ||
        !PalRegRead32(a.window, reg::kIntStatus, &status)) {
        return kQvsFailed;
    }
    // Clears a stale reply-posted flag while writing the other bits back as read; queuesPrimed is
    // set only after every register step has succeeded.
    if ((status & intr::kReplyPosted) && !PalRegWrite32(a.window, reg::kIntStatus, status & ~intr::kReplyPosted)) {
        return kQvsFailed;
    }
    q.queuesPrimed = true;
    return kQvsOk;
}

void MuRelease(MuAdapter& a) {
    MuState& q = a.queues;
    // queuesPrimed is cleared first so that nothing is posted during release; each slot, capped at
    // kMuRequestSlots, is settled before the shared buffers are freed.
    q.queuesPrimed = false;
    for (uint16_t slot = 1; slot <= q.slotCount && slot <= kMuRequestSlots; ++slot) MuSettleSlot(a, slot);
    Free(a, q.requestFrame);
    Free(a, q.replyFramePool);
    Free(a, q.replyFreeQueue);
    Free(a, q.replyPostQueue);
    Free(a, q.senseBuffer);
}
