// The configuration request: one page asked for by type, number and page
// address, and its header answered, read or written. The page itself moves
// as data (lib/api/wire/pages.h); the reply echoes the header it found.
#pragma once

#include <stdint.h>

namespace configrequest {
constexpr uint32_t kRequestSize = 28;  // the data element follows
constexpr uint32_t kReplySize = 24;
constexpr uint32_t kAction = 0;         // u8
constexpr uint32_t kExtPageLength = 4;  // u16, request and reply
constexpr uint32_t kExtPageType = 6;    // u8
constexpr uint32_t kPageHeader = 20;    // 4 bytes, request and reply
constexpr uint32_t kPageAddress = 24;   // u32

constexpr uint8_t kActionHeader = 0;
constexpr uint8_t kActionReadCurrent = 1;
constexpr uint8_t kActionWriteCurrent = 2;
constexpr uint8_t kActionRestoreDefault = 3;
constexpr uint8_t kActionWriteNvram = 4;
constexpr uint8_t kActionReadDefault = 5;
constexpr uint8_t kActionReadNvram = 6;
}  // namespace configrequest
