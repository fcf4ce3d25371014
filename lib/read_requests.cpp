#include "lib/read_requests.h"

#include "lib/api/wire/config_request.h"
#include "lib/api/wire/enclosure_processor.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/raid_action.h"
#include "lib/api/wire/sata_passthrough.h"
#include "lib/api/wire/scsi_io.h"

namespace {

// Configuration request: the header and the three reads.
constexpr uint8_t kConfigReads[] = {configrequest::kActionHeader, configrequest::kActionReadCurrent,
                                    configrequest::kActionReadDefault, configrequest::kActionReadNvram};

// RAID action request: the progress indicator and the compatibility check
// only look.
constexpr uint8_t kRaidActionReads[] = {raidaction::kIndicator, raidaction::kCompatibilityCheck};

// Enclosure processor request: reading a slot's status.
constexpr uint8_t kSepReads[] = {sep::kActionReadStatus};

// SCSI commands that only return data: TEST UNIT READY, REQUEST SENSE,
// INQUIRY, MODE SENSE(6), RECEIVE DIAGNOSTIC RESULTS, READ CAPACITY(10),
// LOG SENSE, MODE SENSE(10), SERVICE ACTION IN(16) (READ CAPACITY(16)),
// REPORT LUNS.
constexpr uint8_t kScsiReads[] = {0x00, 0x03, 0x12, 0x1A, 0x1C, 0x25, 0x4D, 0x5A, 0x9E, 0xA0};

// SATA pass-through: the command byte of the host-to-device FIS (its third
// byte). IDENTIFY DEVICE and IDENTIFY PACKET DEVICE.
constexpr uint32_t kFisCommandAt = satapassthrough::kCommandFis + 2;
constexpr uint8_t kAtaReads[] = {0xEC, 0xA1};

struct Values {
    const uint8_t* values;
    uint32_t count;
};

template <uint32_t N>
constexpr Values Of(const uint8_t (&values)[N]) {
    return {values, N};
}

// Every request of the function reads, whatever its frame holds.
constexpr uint32_t kWholeFunction = 0xFFFFFFFF;

struct ReadingKind {
    uint8_t function;
    uint32_t selectorAt;  // the frame byte that tells a read from a change
    Values reads;
    bool withoutDataOut;  // a read of this kind sends the target nothing
};

const ReadingKind kReadingKinds[] = {
    {function::kIocFacts, kWholeFunction, {}, false},
    {function::kPortFacts, kWholeFunction, {}, false},
    {function::kFirmwareUpload, kWholeFunction, {}, false},
    {function::kConfig, configrequest::kAction, Of(kConfigReads), false},
    {function::kRaidAction, raidaction::kAction, Of(kRaidActionReads), false},
    {function::kEnclosureProcessor, sep::kAction, Of(kSepReads), false},
    {function::kScsiIo, scsiio::kCdb, Of(kScsiReads), true},
    {function::kRaidScsiPassthrough, scsiio::kCdb, Of(kScsiReads), true},
    {function::kSataPassthrough, kFisCommandAt, Of(kAtaReads), true},
};

bool FrameByte(const QvsLib2Request& r, uint32_t at, uint8_t& value) {
    if (r.requestFrame == nullptr || at >= r.requestLength) return false;
    value = static_cast<const uint8_t*>(r.requestFrame)[at];
    return true;
}

bool OneOf(uint8_t value, const Values& allowed) {
    for (uint32_t i = 0; i < allowed.count; ++i)
        if (allowed.values[i] == value) return true;
    return false;
}

bool Reads(const ReadingKind& kind, const QvsLib2Request& r) {
    if (kind.withoutDataOut && r.dataOutLength != 0) return false;
    if (kind.selectorAt == kWholeFunction) return true;
    uint8_t selector = 0;
    return FrameByte(r, kind.selectorAt, selector) && OneOf(selector, kind.reads);
}

}  // namespace

bool RequestOnlyReads(const QvsLib2Request& r) {
    uint8_t function = 0;
    if (!FrameByte(r, message::kFunction, function)) return false;
    for (const ReadingKind& kind : kReadingKinds) {
        if (kind.function == function) return Reads(kind, r);
    }
    return false;
}
