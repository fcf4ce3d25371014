// Why the RAID firmware refuses an action, and how it says so: an IOCStatus
// (0x0007 for a request that names nothing valid or asks for what this
// firmware does not do, 0x0008 for a valid request the configuration cannot
// take now) and an IOCLogInfo of 0x3100AARR: action AA, reason RR.
#pragma once

#include <cstdint>

#include "emu/firmware/firmware.h"

namespace emu {

enum class Refusal : uint8_t {
    None = 0x00,
    Malformed = 0x01,         // data missing or shorter than it says, unknown flags or options
    NoSuchVolume = 0x02,
    NoSuchPhysDisk = 0x03,
    NoSuchDrive = 0x04,       // no device with the handle, or not a drive
    TypeUnsupported = 0x05,   // volume type this firmware does not offer
    MemberCount = 0x06,       // outside the limits of IOC page 6 or the type's rules
    VolumeLimit = 0x07,
    PhysDiskLimit = 0x08,
    HotSpareLimit = 0x09,
    DriveInUse = 0x0A,        // already a member, a hot spare or part of a foreign volume
    DuplicateDrive = 0x0B,
    NotUsable = 0x0C,         // zoned, removable, not at LUN 0, or not accessible
    BlockSize = 0x0D,
    ProtocolMix = 0x0E,
    MediumMix = 0x0F,
    PiUnsupported = 0x10,     // PI volume without PI support or on drives without PI
    PiMix = 0x11,
    TooSmall = 0x12,          // the drives cannot hold the size asked for
    StripeSize = 0x13,
    VolumeState = 0x14,       // the volume is not in a state that allows the action
    DiskState = 0x15,
    WouldFailVolume = 0x16,
    OperationRunning = 0x17,
    NoOperation = 0x18,
    NoRedundancy = 0x19,
    CheckDisabled = 0x1A,
    NotInactive = 0x1B,
    FunctionUnsupported = 0x1C,
    MigrationNeedsRaid1 = 0x1D,
    VendorAction = 0x1E,
};

uint16_t IocStatusOf(Refusal why);
inline uint32_t LogInfoOf(uint8_t action, Refusal why) {
    return 0x31000000u | (static_cast<uint32_t>(action) << 8) | static_cast<uint8_t>(why);
}
// Sets the reply's IOCStatus and IOCLogInfo for the refusal.
void Refuse(const Request& req, Reply& r, Refusal why);

}  // namespace emu
