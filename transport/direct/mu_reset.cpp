// Diagnostic reset and the discovery bring-up: every controller is reset to
// READY before the program talks to it, whatever a previous owner left.
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/ioc_facts.h"
#include "lib/api/wire/message_header.h"
#include "transport/direct/message_unit.h"
#include "transport/direct/mu_profile.h"

using namespace mu;

namespace {

constexpr uint32_t kAfterUnlockUs = 100000;
constexpr uint32_t kAfterResetUs = 50000;
constexpr uint32_t kResetSettleUs = 225000;
constexpr uint32_t kResetPollUs = 10000;
constexpr uint32_t kReadyPollUs = 1000;

bool ReadDiag(MuAdapter& a, uint32_t* value) { return PalRegRead32(a.window, reg::kDiagControl, value); }

bool ResetBitSet(MuAdapter& a) {
    uint32_t diag = 0;
    // An unreadable register cannot show the reset finished.
    return !ReadDiag(a, &diag) || (diag & diag::kResetAdapter);
}

bool WaitResetBitClear(MuAdapter& a) {
    PalStallUs(kAfterResetUs);
    if (!ResetBitSet(a)) return true;
    PalStallUs(kResetSettleUs);
    for (uint32_t polls = 0; polls < kBuild.resetBitPolls; ++polls) {
        PalStallUs(kResetPollUs);
        if (!ResetBitSet(a)) return true;
    }
    return false;
}

bool WaitReady(MuAdapter& a) {
    uint32_t polls = 0;
    while (MuStateOf(MuReadState(a)) != state::kReady) {
        PalStallUs(kReadyPollUs);
        if (++polls >= kBuild.readyPolls) return false;
    }
    return true;
}

}  // namespace

bool MuUnlockDiag(MuAdapter& a) {
    // A controller that never opens its diagnostic register would hold the
    // program for ever; after this many key sequences it counts as a
    // failed reset.
    for (uint32_t attempt = 0; attempt < kMuUnlockAttempts; ++attempt) {
        for (uint32_t key : diag::kUnlockKey) PalRegWrite32(a.window, reg::kDiagKey, key);
        uint32_t diag = 0;
        if (ReadDiag(a, &diag) && (diag & diag::kWriteEnabled)) return true;
    }
    return false;
}

bool MuDiagReset(MuAdapter& a, bool waitForReady) {
    if (!MuUnlockDiag(a)) return false;
    PalStallUs(kAfterUnlockUs);
    uint32_t diag = 0;
    if (!ReadDiag(a, &diag) || !PalRegWrite32(a.window, reg::kDiagControl, diag | diag::kResetAdapter)) return false;
    if (!WaitResetBitClear(a)) return false;
    return !waitForReady || WaitReady(a);
}

QvsLib2Status MuProbe(MuAdapter& a) {
    // Left as found: listed with zero Facts, never started.
    if (kBuild.probeSkipsDownController && MuIsDown(MuReadState(a))) return kQvsAdapterDown;
    if (!MuDiagReset(a, true)) {
        // Firmware that faults again, or stays held in reset, after our
        // reset is down, not a failed discovery; anything else is a
        // controller we could not bring up.
        return MuIsDown(MuReadState(a)) ? kQvsAdapterDown : kQvsNotReady;
    }
    uint8_t request[facts::kRequestSize] = {};
    wire::Put8(request, message::kFunction, function::kIocFacts);
    uint8_t reply[kIocFactsSize] = {};
    // Facts cut short would leave the frame sizes, and the rest, zero.
    if (!MuHandshakeMessage(a, request, sizeof request, reply, sizeof reply, kBuild.handshakeSeconds) ||
        !MuHandshakeReplyHolds(reply, kIocFactsSize)) {
        return kQvsFailed;
    }
    // A refusal carries no Facts: its zeros would pass for frame sizes.
    if ((wire::Get16(reply, message::kIocStatus) & message::kStatusMask) != iocstatus::kSuccess) return kQvsFailed;
    for (uint32_t i = 0; i < kIocFactsSize; ++i) a.iocFacts[i] = reply[i];
    return kQvsOk;
}
