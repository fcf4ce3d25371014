// One handler per function code; function_table.cpp registers them.
#pragma once

#include "emu/firmware/firmware.h"

namespace emu {

// Each handler takes the adapter it may change, the host's request and the reply it fills in;
// function_table.cpp picks one by function code.
void HandleScsiIo(Adapter&, const Request&, Reply&);
void HandleRaidScsiPassthrough(Adapter&, const Request&, Reply&);
void HandleIocInit(Adapter&, const Request&, Reply&);
void HandleIocFacts(Adapter&, const Request&, Reply&);
void HandlePortFacts(Adapter&, const Request&, Reply&);
void HandlePortEnable(Adapter&, const Request&, Reply&);
void HandleConfig(Adapter&, const Request&, Reply&);
void HandleFirmwareUpload(Adapter&, const Request&, Reply&);
void HandleRaidAction(Adapter&, const Request&, Reply&);
void HandleEnclosureProcessor(Adapter&, const Request&, Reply&);
// Handlers report failure through the reply's status.
void HandleSataPassthrough(Adapter&, const Request&, Reply&);

}  // namespace emu
