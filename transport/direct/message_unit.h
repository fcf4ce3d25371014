// The direct transport: the library's requests carried by the controller's
// message unit (doorbell handshake before the queues exist, then one request
// frame and a pair of reply queues in host memory), polled, never
// interrupt-driven. It reaches the hardware only through platform_ops.h.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/status.h"
#include "transport/direct/mu_registers.h"
#include "transport/direct/platform_ops.h"

// The host side of one adapter's queues.
struct MuState {
    DmaBuffer requestFrame;
    DmaBuffer replyFramePool;
    DmaBuffer replyFreeQueue;
    DmaBuffer replyPostQueue;
    DmaBuffer senseBuffer;  // UEFI only
    uint16_t replyFreeHostIndex;
    uint16_t replyPostHostIndex;
    bool queuesPrimed;  // requests may be posted
};

// What the transport keeps for one adapter; the library's adapter object
// carries a pointer to it as its transport handle.
struct MuAdapter {
    PalAdapter* window;
    uint8_t iocFacts[mu::facts::kSize];  // as MuProbe read them; zero when not read
    bool currentGeneration;              // selects the IEEE data elements
    MuState queues;
};

// Doorbell value (IOC state in bits 28-31); all ones when it cannot be read.
uint32_t MuReadState(MuAdapter& adapter);
inline uint32_t MuStateOf(uint32_t doorbell) { return doorbell & mu::doorbell::kStateMask; }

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

// False when DiagControl never reports write enable within the bound.
bool MuUnlockDiag(MuAdapter& adapter);
bool MuDiagReset(MuAdapter& adapter, bool waitForReady);

// Discovery: reset the controller and read its IOC Facts.
QvsLib2Status MuProbe(MuAdapter& adapter);
// First information completion: queues, IOC Init, OPERATIONAL, ports.
QvsLib2Status MuInitialize(MuAdapter& adapter, uint32_t discoveryFlags);
QvsLib2Status MuPrimeReplyQueues(MuAdapter& adapter);
QvsLib2Status MuIssueRequest(MuAdapter& adapter, QvsLib2Request& request);
// Frees the host buffers; nothing is written to the controller.
void MuRelease(MuAdapter& adapter);

// The number of times MuUnlockDiag writes the key before it gives up.
constexpr uint32_t kMuUnlockAttempts = 20;
// A request to an adapter whose queues were never set up.
constexpr QvsLib2Status kMuNotStarted = kQvsNotReady;
