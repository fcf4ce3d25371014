// IOCStatus values the firmware answers with.
#pragma once

#include <cstdint>

namespace emu::ioc_status {

// Zero means success, so any nonzero status word reports a failure of some kind.
constexpr uint16_t kSuccess = 0x0000;
constexpr uint16_t kInvalidFunction = 0x0001;
constexpr uint16_t kBusy = 0x0002;
constexpr uint16_t kInvalidSgl = 0x0003;
constexpr uint16_t kInternalError = 0x0004;
constexpr uint16_t kInvalidField = 0x0007;
constexpr uint16_t kInvalidState = 0x0008;
// The configuration page codes sit together, from 0x0020 to 0x0024.
constexpr uint16_t kConfigInvalidAction = 0x0020;
constexpr uint16_t kConfigInvalidType = 0x0021;
constexpr uint16_t kConfigInvalidPage = 0x0022;
constexpr uint16_t kConfigInvalidData = 0x0023;
constexpr uint16_t kConfigNoDefaults = 0x0024;
constexpr uint16_t kScsiInvalidDevHandle = 0x0042;
constexpr uint16_t kScsiDeviceNotThere = 0x0043;
constexpr uint16_t kScsiDataOverrun = 0x0044;
constexpr uint16_t kScsiDataUnderrun = 0x0045;
// A flag in the top bit, not a status of its own: every code above fits in the low byte, so this
// bit can be set alongside any of them.
constexpr uint16_t kLogInfoValid = 0x8000;

}  // namespace emu::ioc_status
