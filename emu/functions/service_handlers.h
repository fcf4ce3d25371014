// Handlers of the adapter services the program itself does not use; the
// frame layouts are the firmware's own (emu/layouts/service_frames.h).
#pragma once

#include "emu/firmware/firmware.h"

namespace emu {

void HandleTaskManagement(Adapter&, const Request&, Reply&);
void HandleFirmwareDownload(Adapter&, const Request&, Reply&);
void HandleToolbox(Adapter&, const Request&, Reply&);
void HandleSmpPassthrough(Adapter&, const Request&, Reply&);
void HandleSasIoUnitControl(Adapter&, const Request&, Reply&);

}  // namespace emu
