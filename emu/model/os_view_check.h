// What must hold in a topology's description of the host's view: names that
// stay one path word, device numbers the kernel could give, nothing twice.
#pragma once

#include "emu/model/model.h"

namespace emu {

// Throws TopologyError naming the first element that does not fit.
void CheckOsView(const Model& model);

}  // namespace emu
