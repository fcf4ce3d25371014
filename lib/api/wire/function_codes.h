// Function codes: byte 3 of every request names the message, and the reply
// repeats it. Every code the library, the transports, the commands and the
// tools send or recognise is here, and nowhere else.
#pragma once

#include <stdint.h>

namespace function {
constexpr uint8_t kScsiIo = 0x00;
constexpr uint8_t kTaskManagement = 0x01;
constexpr uint8_t kIocInit = 0x02;
constexpr uint8_t kIocFacts = 0x03;
constexpr uint8_t kConfig = 0x04;
constexpr uint8_t kPortFacts = 0x05;
constexpr uint8_t kPortEnable = 0x06;
constexpr uint8_t kFirmwareDownload = 0x09;
// Two data-moving functions no part of the program sends: the message unit
// still gives them the data elements their generation expects.
constexpr uint8_t kDataFunction0B = 0x0B;
constexpr uint8_t kDataFunction0C = 0x0C;
constexpr uint8_t kFirmwareUpload = 0x12;
constexpr uint8_t kRaidAction = 0x15;
constexpr uint8_t kRaidScsiPassthrough = 0x16;
constexpr uint8_t kToolbox = 0x17;
constexpr uint8_t kEnclosureProcessor = 0x18;
constexpr uint8_t kSmpPassthrough = 0x1A;
constexpr uint8_t kSasIoUnitControl = 0x1B;
constexpr uint8_t kSataPassthrough = 0x1C;
}  // namespace function
