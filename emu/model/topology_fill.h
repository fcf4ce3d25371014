// What a topology may leave out, and what must hold between its elements.
#pragma once

#include <string>

#include "emu/model/model.h"

namespace emu {

// Fills unset identities (addresses, serials, names, INQUIRY strings) from
// the adapter and the handles, and brings every list into handle order.
void FillAdapterDefaults(Adapter& adapter, const std::string& path);
// The same for one drive (a drive that enters the domain later).
void FillDeviceDefaults(const Adapter& a, Device& d);

// Throws TopologyError naming the first element that does not fit: unknown
// node, duplicate handle, slot outside its enclosure, member without disk...
void CheckModel(const Model& model);

// Usable blocks of a drive as the RAID firmware sizes it (metadata reserve off).
uint64_t CoercedMaxLba(const Device& d);

bool IsControlNode(const std::string& path);

}  // namespace emu
