/*
 * Turns a refusal into reply status by looking up its IOCStatus in a fixed table and pairing it
 * with a log info built from the request's byte 0 and the reason code. Handlers call Refuse and
 * then return; Refuse itself neither stops the handler nor marks the reply changed.
 */
#include "emu/functions/raid/raid_refusal.h"

#include "emu/layouts/firmware_status.h"

namespace emu {

namespace {

// One table row pairing a reason with its IOCStatus.
struct RefusalStatus {
    Refusal why;
    uint16_t iocStatus;
};

using namespace ioc_status;

// Every Refusal value except None has exactly one row; the search is linear, so row order does not
// matter.
const RefusalStatus kStatuses[] = {
    {Refusal::Malformed, kInvalidField},        {Refusal::NoSuchVolume, kInvalidField},
    {Refusal::NoSuchPhysDisk, kInvalidField},   {Refusal::NoSuchDrive, kInvalidField},
    {Refusal::TypeUnsupported, kInvalidField},  {Refusal::MemberCount, kInvalidField},
    {Refusal::VolumeLimit, kInvalidState},      {Refusal::PhysDiskLimit, kInvalidState},
    {Refusal::HotSpareLimit, kInvalidState},    {Refusal::DriveInUse, kInvalidState},
    {Refusal::DuplicateDrive, kInvalidField},   {Refusal::NotUsable, kInvalidField},
    {Refusal::BlockSize, kInvalidField},        {Refusal::ProtocolMix, kInvalidField},
    {Refusal::MediumMix, kInvalidField},        {Refusal::PiUnsupported, kInvalidField},
    {Refusal::PiMix, kInvalidField},            {Refusal::TooSmall, kInvalidField},
    {Refusal::StripeSize, kInvalidField},       {Refusal::VolumeState, kInvalidState},
    {Refusal::DiskState, kInvalidState},        {Refusal::WouldFailVolume, kInvalidState},
    {Refusal::OperationRunning, kInvalidState}, {Refusal::NoOperation, kInvalidState},
    {Refusal::NoRedundancy, kInvalidField},     {Refusal::CheckDisabled, kInvalidState},
    {Refusal::NotInactive, kInvalidState},      {Refusal::FunctionUnsupported, kInvalidField},
    {Refusal::MigrationNeedsRaid1, kInvalidField}, {Refusal::VendorAction, kInvalidField},
};

}  // namespace

uint16_t IocStatusOf(Refusal why) {
    for (const auto& s : kStatuses)
        if (s.why == why) return s.iocStatus;
    // None, and any value missing from the table, falls back to kInvalidField.
    return kInvalidField;
}

void Refuse(const Request& req, Reply& r, Refusal why) {
    // Byte 0 of the request frame is passed as the action code; for example, action 0x02 refused
    // as TooSmall (0x12) gives log info 0x31000212.
    SetStatus(r.frame, IocStatusOf(why), LogInfoOf(Get8(req.frame, 0), why));
}

}  // namespace emu
