// The doorbell handshake: the only way to talk to the controller before its
// queues exist. Every word crosses the Doorbell register, half a reply dword
// at a time, each step confirmed through IntStatus.
#include "lib/api/wire/bytes.h"
#include "transport/direct/message_unit.h"

using namespace mu;

namespace {

// Each register access reports whether the platform could reach the register; every caller treats
// a false return as a failed step and does not use the value.
bool Read(MuAdapter& a, uint32_t offset, uint32_t* value) { return PalRegRead32(a.window, offset, value); }
bool Write(MuAdapter& a, uint32_t offset, uint32_t value) { return PalRegWrite32(a.window, offset, value); }

// Reads IntStatus up to seconds * kDoorbellPollsPerSecond times, stalling kDoorbellPollUs after
// each miss; a read that fails counts as a miss, and with seconds 0 the loop never runs and the
// wait fails.
template <typename Condition>
bool PollIntStatus(MuAdapter& a, uint32_t seconds, Condition met) {
    for (uint32_t polls = seconds * kDoorbellPollsPerSecond; polls > 0; --polls) {
        uint32_t status = 0;
        if (Read(a, reg::kIntStatus, &status) && met(status)) return true;
        PalStallUs(kDoorbellPollUs);
    }
    return false;
}

// One reply half-word: wait for it, read it, acknowledge it.
bool ReadHalf(MuAdapter& a, uint32_t seconds, uint32_t* half) {
    uint32_t doorbell = 0;
    if (!MuWaitDoorbellInt(a, seconds) || !Read(a, reg::kDoorbell, &doorbell)) return false;
    *half = doorbell & doorbell::kDataMask;
    // Clearing IntStatus is the acknowledgement that lets the controller put the next half in the
    // Doorbell, so the half only counts as read when that write succeeds.
    return Write(a, reg::kIntStatus, intr::kClearAll);
}

// The controller sends the low half first, so the first half read fills bits 0-15 and the second
// fills bits 16-31.
bool ReadDword(MuAdapter& a, uint32_t seconds, uint32_t* dword) {
    uint32_t low = 0, high = 0;
    if (!ReadHalf(a, seconds, &low) || !ReadHalf(a, seconds, &high)) return false;
    *dword = low | (high << 16);
    return true;
}

// Refuses a controller in RESET or FAULT, one whose doorbell is in use, or one still holding an
// earlier host write; a leftover doorbell-written flag is cleared first so that the handshake's
// first wait cannot be satisfied by it.
bool ControllerTakesHandshake(MuAdapter& a) {
    uint32_t doorbell = 0;
    if (!Read(a, reg::kDoorbell, &doorbell)) return false;
    const uint32_t s = MuStateOf(doorbell);
    if (s == state::kReset || s == state::kFault || (doorbell & doorbell::kInUse)) return false;
    uint32_t status = 0;
    if (!Read(a, reg::kIntStatus, &status) || (status & intr::kHostWritePending)) return false;
    if (status & intr::kDoorbellWritten) return Write(a, reg::kIntStatus, 0);
    return true;
}

}  // namespace

uint32_t MuReadState(MuAdapter& a) {
    uint32_t doorbell = 0;
    return Read(a, reg::kDoorbell, &doorbell) ? doorbell : 0xFFFFFFFF;
}

// Acknowledged means the controller has taken the host's last Doorbell write, so the pending flag
// has cleared.
bool MuWaitDoorbellAck(MuAdapter& a, uint32_t seconds) {
    return PollIntStatus(a, seconds, [](uint32_t s) { return !(s & intr::kHostWritePending); });
}

bool MuWaitDoorbellInt(MuAdapter& a, uint32_t seconds) {
    return PollIntStatus(a, seconds, [](uint32_t s) { return (s & intr::kDoorbellWritten) != 0; });
}

bool MuHandshake(MuAdapter& a, const uint32_t* request, uint32_t requestBytes, uint32_t* reply,
                 uint32_t replyCapacity, uint32_t timeoutSeconds) {
    // reply[0] is always written, so less than one dword of room is refused before anything
    // reaches the controller; bytes of requestBytes beyond a multiple of 4 are never sent.
    if (replyCapacity < 4 || !ControllerTakesHandshake(a)) return false;
    const uint32_t dwords = requestBytes / 4;
    // The header carries the dword count; the controller raises the doorbell interrupt once it has
    // accepted it, and that flag is cleared before the words follow.
    if (!Write(a, reg::kDoorbell, doorbell::kHandshake | ((dwords & 0xFF) << doorbell::kLengthShift))) return false;
    if (!MuWaitDoorbellInt(a, kHandshakeStepSeconds) || !Write(a, reg::kIntStatus, intr::kClearAll)) return false;
    for (uint32_t i = 0; i < dwords; ++i) {
        if (!MuWaitDoorbellAck(a, kHandshakeStepSeconds) || !Write(a, reg::kDoorbell, request[i])) return false;
    }
    if (!MuWaitDoorbellAck(a, kHandshakeStepSeconds)) return false;

    // The first reply dword holds the reply's total length in dwords in bits 16-23, and that count
    // includes this dword.
    if (!ReadDword(a, timeoutSeconds, &reply[0])) return false;
    // The controller sends the whole reply whatever room we have: the words
    // beyond the caller's buffer are read and acknowledged, then dropped.
    const uint8_t length = static_cast<uint8_t>(reply[0] >> 16);
    const uint32_t room = replyCapacity / 4;
    // Example: length 5 and replyCapacity 12 give room 3, so dwords 1 and 2 are stored and dwords
    // 3 and 4 are read and dropped; a length of 0 or 1 reads nothing more.
    for (uint8_t j = 1; j < length; ++j) {
        uint32_t dword = 0;
        if (!ReadDword(a, kHandshakeStepSeconds, &dword)) return false;
        if (j < room) reply[j] = dword;
    }
    // A last doorbell interrupt closes the reply, and clearing it leaves the register ready for
    // the next handshake.
    return MuWaitDoorbellInt(a, kHandshakeStepSeconds) && Write(a, reg::kIntStatus, intr::kClearAll);
}

bool MuHandshakeMessage(MuAdapter& a, const uint8_t* request, uint32_t requestBytes, uint8_t* reply,
                        uint32_t replyCapacity, uint32_t timeoutSeconds) {
    // Both staging arrays start zeroed, so any reply words the controller did not send come out as
    // zero bytes.
    uint32_t out[kLargestHandshake / 4] = {};
    uint32_t in[kLargestHandshake / 4] = {};
    if (requestBytes > kLargestHandshake || replyCapacity > kLargestHandshake) return false;
    for (uint32_t i = 0; i < requestBytes / 4; ++i) out[i] = wire::Get32(request, i * 4);
    if (!MuHandshake(a, out, requestBytes, in, replyCapacity, timeoutSeconds)) return false;
    // All replyCapacity / 4 words are copied even when the reply was shorter; callers use
    // MuHandshakeReplyHolds to tell real fields from that zero fill.
    for (uint32_t i = 0; i < replyCapacity / 4; ++i) wire::Put32(reply, i * 4, in[i]);
    return true;
}
