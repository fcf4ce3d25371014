#include "emu/firmware/firmware.h"
#include "emu/functions/handlers.h"
#include "emu/functions/service_handlers.h"

namespace emu {

namespace {

// Request and reply lengths are the message sizes of each function; the
// firmware upload and download requests are 32 bytes on current adapters (36
// on previous ones), the toolbox's diagnostic tool takes 60: their handlers
// check.
const FunctionEntry kFunctions[] = {
    {0x00, 96, 52, false, HandleScsiIo},
    {0x01, 52, 28, false, HandleTaskManagement},
    {0x02, 72, 20, true, HandleIocInit},
    {0x03, 12, 68, true, HandleIocFacts},
    {0x04, 28, 24, false, HandleConfig},
    {0x05, 12, 28, false, HandlePortFacts},
    {0x06, 12, 20, false, HandlePortEnable},
    {0x09, 32, 20, false, HandleFirmwareDownload},
    {0x12, 32, 24, false, HandleFirmwareUpload},
    {0x15, 20, 64, false, HandleRaidAction},
    {0x16, 96, 52, false, HandleRaidScsiPassthrough},
    {0x17, 16, 24, false, HandleToolbox},
    {0x18, 32, 32, false, HandleEnclosureProcessor},
    {0x1A, 32, 28, false, HandleSmpPassthrough},
    {0x1B, 44, 20, false, HandleSasIoUnitControl},
    {0x1C, 48, 48, false, HandleSataPassthrough},
};

}  // namespace

const FunctionEntry* FindFunction(uint8_t function) {
    for (const auto& f : kFunctions)
        if (f.function == function) return &f;
    return nullptr;
}

}  // namespace emu
