// Drives that come and go behind a running adapter: pulled from their bay,
// pushed into one, or failing where they sit. The firmware sees each as a
// change in the SAS domain and, for the drives it keeps RAID metadata on,
// as a change in the configuration (logged, volumes following).
#pragma once

#include <cstdint>

#include "emu/model/model.h"

namespace emu {

// The drive at enclosure:slot leaves the domain: its device is gone from the
// device pages and the SAS topology. A volume member goes offline (missing)
// and its volume follows, a hot spare taking its place where one fits; a
// hot spare pulled is no spare any more. False when no drive sits there.
bool PullDrive(Adapter& a, uint16_t enclosure, uint16_t slot);

// `device` enters the domain at its enclosure:slot with a new device handle
// (the handle it carries is ignored) and is listed as a free drive. False
// when the place is taken or the record does not fit the adapter.
bool InsertDrive(Adapter& a, Device device);

// The drive at enclosure:slot fails where it sits: a volume member goes
// offline (failed) and its volume follows, a hot spare taking its place
// where one fits; a failed hot spare is no spare any more. A drive outside
// the configuration stays listed as it is. False when no drive sits there.
bool FailDrive(Adapter& a, uint16_t enclosure, uint16_t slot);

}  // namespace emu
