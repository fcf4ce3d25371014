// Fault rules: topology entries that make matching requests fail.
#pragma once

#include "emu/firmware/firmware.h"

namespace emu {

// When a rule of the adapter matches the request, fills `reply` with the
// rule's effect and returns true. A matching rule counts the match (state).
bool ApplyFaultRules(Adapter& adapter, const Request& request, Reply& reply);

// Whether a vanish rule of the adapter has fired: the adapter is gone for
// every request and driver query from then on.
bool AdapterVanished(const Adapter& adapter);

// Applies a truncation rule after the request was processed.
void ApplyReplyTruncation(int bytes, Reply& reply);

// Cuts the reply halfway through the data after its status words; the
// reply's length byte says what is left.
void ApplyHalfReply(Reply& reply);

}  // namespace emu
