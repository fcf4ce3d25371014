// The direct transport: the library's requests carried by the controller's
// message unit (doorbell handshake before the queues exist, then one request
// frame and a pair of reply queues in host memory), polled, never
// interrupt-driven. It reaches the hardware only through platform_ops.h.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"
#include "lib/api/wire/ioc_facts.h"
#include "transport/direct/mu_registers.h"
#include "transport/direct/platform_ops.h"

// Message slots a request can go out in. Every request uses slot 1 while
// the controller answers in time. A request that timed out keeps its slot
// (and its data areas, which the controller may still write) until its
// reply turns up, and requests meanwhile go out in the lowest slot not
// owed a reply: a late reply names the slot of the request that caused it,
// so it is never taken for another request's answer.
constexpr uint16_t kMuRequestSlots = 4;

struct MuSlot {
    bool owed;  // its request timed out; the reply has not come yet
    DmaBuffer dataOut;
    DmaBuffer dataIn;
};

// The host side of one adapter's queues.
struct MuState {
    DmaBuffer requestFrame;  // one frame per slot, slot 1's first
    DmaBuffer replyFramePool;
    DmaBuffer replyFreeQueue;
    DmaBuffer replyPostQueue;
    DmaBuffer senseBuffer;  // UEFI only; one per slot
    uint16_t replyFreeHostIndex;
    uint16_t replyPostHostIndex;
    bool queuesPrimed;  // requests may be posted
    uint16_t slotCount;
    MuSlot slots[kMuRequestSlots];  // slot n at n - 1
};

// What the transport keeps for one adapter; the library's adapter object
// carries a pointer to it as its transport handle.
struct MuAdapter {
    PalAdapter* window;
    uint8_t iocFacts[kIocFactsSize];  // as MuProbe read them; zero when not read
    bool currentGeneration;           // selects the IEEE data elements
    MuState queues;
};

// Doorbell value (IOC state in bits 28-31); all ones when it cannot be read.
uint32_t MuReadState(MuAdapter& adapter);
inline uint32_t MuStateOf(uint32_t doorbell) { return doorbell & mu::doorbell::kStateMask; }
// FAULT and RESET: the controller takes no request until someone resets it.
inline bool MuIsDown(uint32_t doorbell) {
    return MuStateOf(doorbell) == mu::state::kFault || MuStateOf(doorbell) == mu::state::kReset;
}

bool MuWaitDoorbellAck(MuAdapter& adapter, uint32_t seconds);
bool MuWaitDoorbellInt(MuAdapter& adapter, uint32_t seconds);
// Sends requestBytes / 4 dwords and reads the reply's dwords; only the
// first replyCapacity / 4 are stored (at least one always is).
bool MuHandshake(MuAdapter& adapter, const uint32_t* request, uint32_t requestBytes, uint32_t* reply,
                 uint32_t replyCapacity, uint32_t timeoutSeconds);

// The same for little-endian byte images of the messages (at most
// kLargestHandshake bytes each way).
constexpr uint32_t kLargestHandshake = 128;
bool MuHandshakeMessage(MuAdapter& adapter, const uint8_t* request, uint32_t requestBytes, uint8_t* reply,
                        uint32_t replyCapacity, uint32_t timeoutSeconds);

// Whether a reply read by MuHandshakeMessage says it has its first `bytes`
// bytes (its message length byte, in 4-byte words).
inline bool MuHandshakeReplyHolds(const uint8_t* reply, uint32_t bytes) {
    return 4u * reply[message::kReplyLengthWords] >= bytes;
}

// False when DiagControl never reports write enable within the bound.
bool MuUnlockDiag(MuAdapter& adapter);
bool MuDiagReset(MuAdapter& adapter, bool waitForReady);

// Discovery: reset the controller and read its IOC Facts. 0 when the Facts
// were stored; kQvsAdapterDown for a controller in FAULT or RESET (left as
// found, or so again after our reset); another status when it could not be
// brought up or read. The Facts stay zero unless 0.
QvsLib2Status MuProbe(MuAdapter& adapter);
// First information completion: queues, IOC Init, OPERATIONAL, ports.
QvsLib2Status MuInitialize(MuAdapter& adapter, uint32_t discoveryFlags);
QvsLib2Status MuPrimeReplyQueues(MuAdapter& adapter);
QvsLib2Status MuIssueRequest(MuAdapter& adapter, QvsLib2Request& request);

// Sizes from the stored IOC Facts, and the slots the controller's request
// credit allows us.
uint32_t MuRequestFrameBytes(const MuAdapter& adapter);
uint32_t MuReplyFrameBytes(const MuAdapter& adapter);
uint16_t MuSlotCount(const MuAdapter& adapter);
// One slot's part of a per-slot area (request frames, sense buffers).
inline uint8_t* MuSlotHost(const DmaBuffer& area, uint32_t bytesPerSlot, uint16_t slot) {
    return static_cast<uint8_t*>(area.host) + (slot - 1u) * bytesPerSlot;
}
inline uint64_t MuSlotDevice(const DmaBuffer& area, uint32_t bytesPerSlot, uint16_t slot) {
    return area.device + uint64_t{slot - 1u} * bytesPerSlot;
}

// The reply queue (mu_replies.cpp). Takes every reply descriptor already
// posted: whatever is there now cannot answer a request not yet sent.
// Replies owed to timed-out requests free their slots.
QvsLib2Status MuDrainReplies(MuAdapter& adapter);
// The lowest slot not owed a reply, waiting at most `polls` polls for one.
QvsLib2Status MuClaimSlot(MuAdapter& adapter, uint32_t polls, uint16_t* slot);
// Waits at most `polls` polls for the reply to the request in `slot`,
// dropping owed replies that come first. Only a reply in that slot that
// answers `function` is copied to the request's reply (and sense) buffer,
// before its frame goes back to the controller. *timedOut tells a wait
// that ran out (the slot is then owed) from other failures.
QvsLib2Status MuAwaitReply(MuAdapter& adapter, uint16_t slot, uint8_t function, uint32_t polls,
                           QvsLib2Request& request, bool* timedOut);
// A request in `slot` timed out: the slot and the data areas stay the
// controller's until its reply is taken (or MuRelease).
void MuOweReply(MuAdapter& adapter, uint16_t slot, DmaBuffer& dataOut, DmaBuffer& dataIn);
void MuSettleSlot(MuAdapter& adapter, uint16_t slot);
// Frees the host buffers; nothing is written to the controller.
void MuRelease(MuAdapter& adapter);

// The number of times MuUnlockDiag writes the key before it gives up.
constexpr uint32_t kMuUnlockAttempts = 20;
// A request to an adapter whose queues were never set up.
constexpr QvsLib2Status kMuNotStarted = kQvsNotReady;
