// Where the UEFI and DOS programs drive the message unit differently. Every
// difference is a value of this one record, chosen by the build profile, so
// the transport's logic reads the same for both.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "platform/common/build_profile.h"

namespace mu {

struct BuildDifferences {
    uint32_t handshakeSeconds;   // IOC Facts, IOC Init and Port Enable
    uint32_t resetBitPolls;      // 10 ms polls for the reset bit to clear
    uint32_t readyPolls;         // 1 ms polls for READY after the reset
    bool senseBuffer;            // SCSI sense data returned through a buffer of our own
    bool highAddressWords;       // IOC Init carries the upper address halves
    QvsLib2Status replyTimeout;  // status of a request the controller never answers
    bool registersMayFail;       // register access through a firmware service
    bool probeSkipsDownController;  // a controller in RESET or FAULT is left as found
    bool readBackReplyPostIndex;    // flushes the posted write
};

constexpr BuildDifferences kUefiDifferences{512, 51200, 51200, true, true, kQvsTimeout, true, true, true};
constexpr BuildDifferences kDosDifferences{10, 1000, 1000, false, false, kQvsFailed, false, false, false};

inline constexpr const BuildDifferences& kBuild = profile::kUefi ? kUefiDifferences : kDosDifferences;

}  // namespace mu
