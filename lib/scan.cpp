#include "lib/scan.h"

// The object model of devices and volumes is built by a later step of the
// library; until then an adapter has no devices.
QvsLib2Status ScanAdapter(AdapterObject& /*adapter*/) { return kQvsOk; }
