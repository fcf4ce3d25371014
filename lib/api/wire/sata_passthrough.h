// The SATA passthrough request: one ATA command, as a host-to-device FIS, to
// a SATA drive by its handle. Request and reply are the same size; the data
// element follows the request.
#pragma once

#include <stdint.h>

namespace satapassthrough {
constexpr uint32_t kSize = 48;
constexpr uint32_t kDevHandle = 0;   // u16
constexpr uint32_t kFlags = 4;       // u16
constexpr uint32_t kDataLength = 24; // u32
constexpr uint32_t kCommandFis = 28; // 20 bytes
constexpr uint32_t kReplySasStatus = 13;      // u8
constexpr uint32_t kReplyStatusFis = 20;      // 20 bytes
constexpr uint32_t kReplyStatusControl = 40;  // u32
constexpr uint32_t kReplyTransferCount = 44;  // u32

constexpr uint16_t kFlagExecuteDiagnostic = 0x0100;
constexpr uint16_t kFlagDma = 0x0020;
constexpr uint16_t kFlagPio = 0x0010;
constexpr uint16_t kFlagNoData = 0x0004;
constexpr uint16_t kFlagWrite = 0x0002;
constexpr uint16_t kFlagRead = 0x0001;
}  // namespace satapassthrough
