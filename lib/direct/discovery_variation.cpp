// Discovery in the UEFI and DOS builds: the controllers the platform finds on
// the PCI bus, reached through their message unit. Until the message-unit
// transport exists this finds no adapter: these builds behave like a
// machine without controllers.
#include "lib/discovery_variation.h"

void FindAdapters(uint32_t /*flags*/, QvsLib2Status& /*running*/) {}

void RefreshAdapterInfo(AdapterObject& /*adapter*/) {}
