#include "lib/write_guard.h"

#include "lib/api/wire/config_request.h"
#include "lib/api/wire/enclosure_processor.h"
#include "lib/api/wire/function_codes.h"
#include "lib/api/wire/message_header.h"
#include "lib/api/wire/raid_action.h"
#include "lib/api/wire/sata_passthrough.h"
#include "lib/api/wire/scsi_io.h"
#include "lib/api/write_guard.h"
#include "lib/context.h"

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

template <uint32_t N>
bool OneOf(uint8_t value, const uint8_t (&allowed)[N]) {
    for (uint8_t a : allowed)
        if (a == value) return true;
    return false;
}

uint8_t FrameByte(const QvsLib2Request& r, uint32_t at, bool& present) {
    present = r.requestFrame != nullptr && at < r.requestLength;
    return present ? static_cast<const uint8_t*>(r.requestFrame)[at] : 0;
}

}  // namespace

bool RequestOnlyReads(const QvsLib2Request& r) {
    bool present = false;
    const uint8_t function = FrameByte(r, message::kFunction, present);
    if (!present) return false;
    auto byteIn = [&](uint32_t at, const auto& allowed) {
        bool there = false;
        const uint8_t b = FrameByte(r, at, there);
        return there && OneOf(b, allowed);
    };
    switch (function) {
    case function::kIocFacts:
    case function::kPortFacts:
    case function::kFirmwareUpload:
        return true;
    case function::kConfig:
        return byteIn(configrequest::kAction, kConfigReads);
    case function::kRaidAction:
        return byteIn(raidaction::kAction, kRaidActionReads);
    case function::kEnclosureProcessor:
        return byteIn(sep::kAction, kSepReads);
    case function::kScsiIo:
    case function::kRaidScsiPassthrough:
        return r.dataOutLength == 0 && byteIn(scsiio::kCdb, kScsiReads);
    case function::kSataPassthrough:
        return r.dataOutLength == 0 && byteIn(kFisCommandAt, kAtaReads);
    default:
        return false;
    }
}

QvsLib2Status QvsLib2SetWriteProtect(uint32_t on) {
    if (g_library == nullptr) return kQvsFailed;
    g_library->writeProtect = on != 0;
    return kQvsOk;
}
