// The message-unit face: the controller's system-interface registers as the
// UEFI and DOS programs drive them. Register accesses go through a table
// (offset -> read and write handler); the doorbell handshake, the
// diagnostic unlock and reset, and the request and reply queues in host
// memory are modelled as the firmware runs them, and every message is
// answered by the same firmware model the Linux driver face serves.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "emu/layouts/wire.h"
#include "emu/message_unit/bus_memory.h"

namespace emu {

class Emulator;

// Ways the message unit can misbehave, for the host's error paths.
enum class MuFault : uint8_t {
    None,
    DoorbellInUse,   // Doorbell always reports a handshake in progress
    NoAck,           // the controller never takes a Doorbell write
    ResetBitStuck,   // the reset bit of DiagControl never clears
    NeverReady,      // after a reset the IOC stays in RESET
    ForeignSlot,     // reply descriptors name message slot 2
    NoReply,         // posted requests are never answered
};

class MessageUnit {
public:
    MessageUnit(Emulator& emulator, size_t adapterIndex, BusMemory& memory);

    uint32_t Read(uint32_t offset);
    void Write(uint32_t offset, uint32_t value);
    // The face's own clock: resets and state changes take time on it.
    void Advance(uint64_t microseconds) { nowUs_ += microseconds; }
    uint64_t NowUs() const { return nowUs_; }

    void SetFault(MuFault fault) { fault_ = fault; }
    // Requests answered through the queues, and bus accesses that missed.
    uint64_t RequestsServed() const { return requestsServed_; }
    uint64_t BusErrors() const { return busErrors_; }
    uint32_t HandshakesServed() const { return handshakesServed_; }

    struct Register;

private:
    enum class Phase : uint8_t { Reset, Ready, Operational, Fault };
    enum class Handshake : uint8_t { Idle, Receiving, Replying, Closing };
    struct Queues {
        bool configured = false;
        uint32_t frameBytes = 0;
        uint32_t postDepth = 0;
        uint32_t freeDepth = 0;
        uint64_t requestFrameBase = 0;
        uint64_t postQueue = 0;
        uint64_t freeQueue = 0;
        uint32_t replyHigh = 0;
        uint32_t senseHigh = 0;
        uint32_t hostFreeIndex = 0;
        uint32_t hostPostIndex = 0;
        uint32_t freeConsumer = 0;
        uint32_t postProducer = 0;
    };

    static const Register* FindRegister(uint32_t offset);
    Phase CurrentPhase();
    uint32_t ReadDoorbell();
    void WriteDoorbell(uint32_t value);
    uint32_t ReadIntStatus();
    void WriteIntStatus(uint32_t value);
    void WriteDiagKey(uint32_t value);
    uint32_t ReadDiagControl();
    void WriteDiagControl(uint32_t value);
    void WriteReplyFreeIndex(uint32_t value);
    uint32_t ReadReplyPostIndex();
    void WriteReplyPostIndex(uint32_t value);
    void WriteRequestPostLow(uint32_t value) { requestLow_ = value; }
    void WriteRequestPostHigh(uint32_t value);

    // A reply the firmware has made but not yet posted: held back by a
    // late-reply rule, or waiting for the host to give a reply frame back.
    struct HeldReply {
        uint16_t slot = 0;
        uint8_t function = 0;
        Bytes frame;
        Bytes dataIn;
        uint64_t dataInAddress = 0;
        Bytes sense;
        uint64_t senseAddress = 0;
        uint64_t dueAtRead = 0;  // the IntStatus read that releases it
        bool cutShort = false;   // Reply::cutShort
    };

    void TakeDoorbell(uint32_t value);
    void AnswerHandshake();
    Bytes CheckIocInit(const Bytes& frame);
    void ServeRequest(uint32_t low, uint32_t high);
    void PostDue();
    bool PostReply(const HeldReply& reply);
    bool SuccessWithoutFrame(uint8_t function, const Bytes& frame) const;
    bool CurrentGeneration();
    uint32_t FactsRequestFrameBytes();

    Emulator& emulator_;
    size_t index_;
    BusMemory& memory_;
    MuFault fault_ = MuFault::None;
    uint64_t nowUs_ = 0;

    Phase phase_;
    uint64_t resetClearsAt_ = 0;   // reset bit set until then
    uint64_t readyAt_ = 0;         // RESET until then
    uint64_t operationalAt_ = 0;   // READY until then after IOC Init
    bool resetting_ = false;
    bool initialised_ = false;     // IOC Init taken, OPERATIONAL pending or reached
    bool busFault_ = false;

    uint32_t keyPosition_ = 0;
    bool diagWriteEnabled_ = false;

    Handshake handshake_ = Handshake::Idle;
    uint32_t expectedDwords_ = 0;
    Bytes handshakeRequest_;
    std::vector<uint16_t> replyHalves_;
    size_t nextHalf_ = 0;
    bool doorbellInt_ = false;
    bool hostWritePending_ = false;  // NoAck: a write that is never taken
    uint32_t ackPollsLeft_ = 0;      // reads of IntStatus before the controller takes the word
    uint32_t doorbellWord_ = 0;      // the word it will take
    uint64_t statusReads_ = 0;

    Queues queues_;
    std::deque<HeldReply> held_;  // in the order the requests came
    uint32_t requestLow_ = 0;
    uint64_t requestsServed_ = 0;
    uint64_t busErrors_ = 0;
    uint32_t handshakesServed_ = 0;
};

}  // namespace emu
