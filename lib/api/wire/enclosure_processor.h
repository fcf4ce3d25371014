// The SCSI enclosure processor request: a slot's status read or written,
// the slot named by enclosure handle and slot number. LOCATE builds it.
#pragma once

#include <stdint.h>

namespace sep {
constexpr uint32_t kRequestSize = 32;
constexpr uint32_t kReplySize = 32;
constexpr uint32_t kAction = 4;             // u8
constexpr uint32_t kFlags = 5;              // u8
constexpr uint32_t kSlotStatus = 12;        // u32, written
constexpr uint32_t kSlot = 28;              // u16
constexpr uint32_t kEnclosureHandle = 30;   // u16
constexpr uint32_t kReplySlotStatus = 20;   // u32, read

constexpr uint8_t kActionWriteStatus = 0;
constexpr uint8_t kActionReadStatus = 1;
constexpr uint8_t kFlagAddressBySlot = 0x01;
// Slot status bit: the slot's locate indicator is asked for.
constexpr uint32_t kStatusIdentifyRequest = 0x00020000;
}  // namespace sep
