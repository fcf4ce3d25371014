// The SCSI IO request, to a device by its handle, and the RAID SCSI IO
// passthrough, to a RAID physical disk: one frame for both. Sense data goes
// to a buffer of the host's; the data element follows the frame.
#pragma once

#include <stdint.h>

namespace scsiio {
constexpr uint32_t kRequestSize = 96;
constexpr uint32_t kReplySize = 52;
constexpr uint32_t kDevHandle = 0;      // u16
constexpr uint32_t kSenseAddress = 12;  // u32, low half of the sense buffer's address
constexpr uint32_t kSenseLength = 18;   // u8
constexpr uint32_t kSglOffset = 20;     // u8, in 32-bit words: where the data element starts
constexpr uint32_t kDataLength = 28;    // u32
constexpr uint32_t kCdbLength = 36;     // u16
constexpr uint32_t kLun = 52;           // u8, SCSI IO only
constexpr uint32_t kControl = 60;       // u32
constexpr uint32_t kCdb = 64;           // 32 bytes
constexpr uint32_t kControlWrite = 0x01000000;
constexpr uint32_t kControlRead = 0x02000000;

constexpr uint32_t kReplyScsiStatus = 12;  // u8
constexpr uint32_t kReplyScsiState = 13;   // u8
constexpr uint8_t kStateSenseValid = 0x01;
}  // namespace scsiio
