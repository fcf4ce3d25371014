// The message unit's registers: doorbell handshake, diagnostic unlock and
// reset, interrupt status. The queues are in message_unit_queues.cpp.
#include "emu/message_unit/message_unit.h"

#include <iterator>

#include "emu/emu.h"

namespace emu {

namespace {

// Register offsets from the start of the window.
constexpr uint32_t kDoorbellAt = 0x00;
constexpr uint32_t kDiagKeyAt = 0x04;
constexpr uint32_t kDiagControlAt = 0x08;
constexpr uint32_t kIntStatusAt = 0x30;
constexpr uint32_t kIntMaskAt = 0x34;
constexpr uint32_t kReplyFreeIndexAt = 0x48;
constexpr uint32_t kReplyPostIndexAt = 0x6C;
constexpr uint32_t kRequestPostLowAt = 0xC0;
constexpr uint32_t kRequestPostHighAt = 0xC4;

constexpr uint32_t kStateShift = 28;
constexpr uint32_t kDoorbellInUse = 0x08000000;
constexpr uint32_t kHandshakeFunction = 0x42;
constexpr uint32_t kIntDoorbell = 0x00000001;
constexpr uint32_t kIntReply = 0x00000008;
constexpr uint32_t kIntHostPending = 0x80000000;
constexpr uint32_t kDiagResetAdapter = 0x00000004;
constexpr uint32_t kDiagWriteEnable = 0x00000080;

// The firmware's unlock key for the diagnostic register.
constexpr uint32_t kDiagKey[] = {0xF, 0x4, 0xB, 0x2, 0x7, 0xD, 0x9};

// How long the hardware takes: the reset bit clears, the firmware boots to
// READY, and after IOC Init it reports OPERATIONAL.
constexpr uint64_t kResetHoldUs = 120000;
constexpr uint64_t kBootUs = 400000;
constexpr uint64_t kInitUs = 200000;

}  // namespace

struct MessageUnit::Register {
    uint32_t offset;
    uint32_t (MessageUnit::*read)();
    void (MessageUnit::*write)(uint32_t);
};

MessageUnit::MessageUnit(Emulator& emulator, size_t adapterIndex, BusMemory& memory)
    : emulator_(emulator), index_(adapterIndex), memory_(memory) {
    // Whoever had the controller before us (option ROM, a driver) left it
    // as the topology says.
    switch (emulator_.model().adapters.at(index_).iocState) {
        case IocState::Reset: phase_ = Phase::Reset; break;
        case IocState::Ready: phase_ = Phase::Ready; break;
        case IocState::Operational: phase_ = Phase::Operational; break;
        case IocState::Fault: phase_ = Phase::Fault; break;
    }
}

MessageUnit::Phase MessageUnit::CurrentPhase() {
    const IocState model = emulator_.model().adapters.at(index_).iocState;
    // A firmware fault or a firmware held in reset outlasts any reset of ours.
    if (model == IocState::Fault || busFault_) return Phase::Fault;
    if (model == IocState::Reset) return Phase::Reset;
    if (resetting_) {
        if (nowUs_ < resetClearsAt_ || fault_ == MuFault::ResetBitStuck) return Phase::Reset;
        if (nowUs_ < readyAt_ || fault_ == MuFault::NeverReady) return Phase::Reset;
        resetting_ = false;
        phase_ = Phase::Ready;
        doorbellInt_ = true;  // the firmware announces its new state through Doorbell
    }
    if (initialised_ && phase_ == Phase::Ready && nowUs_ >= operationalAt_) phase_ = Phase::Operational;
    return phase_;
}

const MessageUnit::Register* MessageUnit::FindRegister(uint32_t offset) {
    // IntMask is there but nobody polls with interrupts: it reads 0 and
    // ignores writes.
    static const Register kTable[] = {
        {kDoorbellAt, &MessageUnit::ReadDoorbell, &MessageUnit::WriteDoorbell},
        {kDiagKeyAt, nullptr, &MessageUnit::WriteDiagKey},
        {kDiagControlAt, &MessageUnit::ReadDiagControl, &MessageUnit::WriteDiagControl},
        {kIntStatusAt, &MessageUnit::ReadIntStatus, &MessageUnit::WriteIntStatus},
        {kIntMaskAt, nullptr, nullptr},
        {kReplyFreeIndexAt, nullptr, &MessageUnit::WriteReplyFreeIndex},
        {kReplyPostIndexAt, &MessageUnit::ReadReplyPostIndex, &MessageUnit::WriteReplyPostIndex},
        {kRequestPostLowAt, nullptr, &MessageUnit::WriteRequestPostLow},
        {kRequestPostHighAt, nullptr, &MessageUnit::WriteRequestPostHigh},
    };
    for (const Register& r : kTable) {
        if (r.offset == offset) return &r;
    }
    return nullptr;
}

uint32_t MessageUnit::Read(uint32_t offset) {
    const Register* r = FindRegister(offset);
    return r && r->read ? (this->*r->read)() : 0;
}

void MessageUnit::Write(uint32_t offset, uint32_t value) {
    const Register* r = FindRegister(offset);
    if (r && r->write) (this->*r->write)(value);
}

uint32_t MessageUnit::ReadDoorbell() {
    const Phase phase = CurrentPhase();
    static const uint32_t kStateValue[] = {0x0, 0x1, 0x2, 0x4};  // by Phase
    uint32_t value = kStateValue[static_cast<size_t>(phase)] << kStateShift;
    if (phase == Phase::Fault) value |= emulator_.model().adapters.at(index_).faultCode;
    if (handshake_ != Handshake::Idle || fault_ == MuFault::DoorbellInUse) value |= kDoorbellInUse;
    if (handshake_ == Handshake::Replying && nextHalf_ < replyHalves_.size()) value |= replyHalves_[nextHalf_];
    return value;
}

void MessageUnit::WriteDoorbell(uint32_t value) {
    if (fault_ == MuFault::NoAck) {
        hostWritePending_ = true;
        return;
    }
    // The controller latches one word at a time: a host that writes again
    // before the last word was taken overwrites it, and that word is lost.
    if (ackPollsLeft_ > 0) {
        doorbellWord_ = value;
        return;
    }
    const uint32_t ackPolls = emulator_.model().adapters.at(index_).doorbellAckPolls;
    if (ackPolls == 0) {
        TakeDoorbell(value);
        return;
    }
    doorbellWord_ = value;
    ackPollsLeft_ = ackPolls;
}

void MessageUnit::TakeDoorbell(uint32_t value) {
    const Phase phase = CurrentPhase();
    if (phase == Phase::Reset || phase == Phase::Fault) return;
    if (handshake_ == Handshake::Idle) {
        if ((value >> 24) != kHandshakeFunction) return;
        expectedDwords_ = (value >> 16) & 0xFF;
        handshakeRequest_.clear();
        handshake_ = Handshake::Receiving;
        doorbellInt_ = true;  // the controller answers that it is listening
        return;
    }
    if (handshake_ != Handshake::Receiving) return;
    Bytes dword(4);
    Put32(dword, 0, value);
    handshakeRequest_.insert(handshakeRequest_.end(), dword.begin(), dword.end());
    if (handshakeRequest_.size() / 4 == expectedDwords_) AnswerHandshake();
}

uint32_t MessageUnit::ReadIntStatus() {
    CurrentPhase();
    ++statusReads_;
    if (ackPollsLeft_ > 0 && --ackPollsLeft_ == 0) TakeDoorbell(doorbellWord_);
    PostDue();
    uint32_t value = 0;
    if (doorbellInt_) value |= kIntDoorbell;
    if (hostWritePending_ || ackPollsLeft_ > 0) value |= kIntHostPending;
    if (queues_.configured && queues_.postProducer != queues_.hostPostIndex) value |= kIntReply;
    return value;
}

void MessageUnit::WriteIntStatus(uint32_t) {
    const bool acknowledged = doorbellInt_;
    doorbellInt_ = false;
    if (!acknowledged) return;
    // Each acknowledged half-word of a reply makes room for the next; after
    // the last one the controller signals once more that it is done.
    if (handshake_ == Handshake::Replying) {
        if (++nextHalf_ < replyHalves_.size()) {
            doorbellInt_ = true;
        } else {
            handshake_ = Handshake::Closing;
            doorbellInt_ = true;
        }
    } else if (handshake_ == Handshake::Closing) {
        handshake_ = Handshake::Idle;
    } else if (handshake_ == Handshake::Receiving && expectedDwords_ == 0) {
        AnswerHandshake();
    }
}

void MessageUnit::WriteDiagKey(uint32_t value) {
    const uint32_t key = value & 0xF;
    if (key == kDiagKey[keyPosition_]) {
        if (++keyPosition_ == std::size(kDiagKey)) {
            diagWriteEnabled_ = true;
            keyPosition_ = 0;
        }
    } else {
        keyPosition_ = key == kDiagKey[0] ? 1 : 0;
    }
}

uint32_t MessageUnit::ReadDiagControl() {
    CurrentPhase();
    uint32_t value = 0;
    if (diagWriteEnabled_) value |= kDiagWriteEnable;
    if (resetting_ && (nowUs_ < resetClearsAt_ || fault_ == MuFault::ResetBitStuck)) value |= kDiagResetAdapter;
    return value;
}

void MessageUnit::WriteDiagControl(uint32_t value) {
    if (!diagWriteEnabled_ || !(value & kDiagResetAdapter)) return;
    // Everything the host set up is gone; the firmware boots again.
    resetting_ = true;
    resetClearsAt_ = nowUs_ + kResetHoldUs;
    readyAt_ = resetClearsAt_ + kBootUs;
    diagWriteEnabled_ = false;
    keyPosition_ = 0;
    initialised_ = false;
    busFault_ = false;
    phase_ = Phase::Reset;
    handshake_ = Handshake::Idle;
    doorbellInt_ = false;
    hostWritePending_ = fault_ == MuFault::NoAck && hostWritePending_;
    ackPollsLeft_ = 0;
    queues_ = Queues{};
    held_.clear();  // whatever the firmware still owed dies with it
}

void MessageUnit::AnswerHandshake() {
    ++handshakesServed_;
    Request request;
    request.frame = handshakeRequest_;
    Reply reply;
    const uint8_t function = Get8(request.frame, 3);
    Bytes refused;
    if (function == 0x02) refused = CheckIocInit(request.frame);
    if (!refused.empty()) {
        reply.frame = refused;
    } else {
        reply = emulator_.Issue(index_, request);
    }
    if (reply.noReply || reply.frame.empty()) {
        // The firmware never answers: the host's wait for the first half runs out.
        handshake_ = Handshake::Replying;
        replyHalves_.clear();
        nextHalf_ = 0;
        doorbellInt_ = false;
        return;
    }
    if (function == 0x02 && Get16(reply.frame, 14) == 0) {
        initialised_ = true;
        operationalAt_ = nowUs_ + kInitUs;
    }
    replyHalves_.clear();
    for (size_t i = 0; i + 1 < reply.frame.size(); i += 2) replyHalves_.push_back(Get16(reply.frame, i));
    nextHalf_ = 0;
    handshake_ = Handshake::Replying;
    doorbellInt_ = true;
}

}  // namespace emu
