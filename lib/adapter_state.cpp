/*
 * Keeps each adapter's down state: NoteAdapterDown records it once, with the transport's account
 * of why when describeDown exists, else as not responding; QvsLib2GetAdapterState copies the
 * record out.
 */
#include "lib/adapter_state.h"

#include "lib/context.h"
#include "lib/transport.h"

void NoteAdapterDown(AdapterObject& a) {
    if (a.down.state != kAdapterAnswering) return;
    AdapterState seen{kAdapterNotResponding, 0};
    if (g_transport->describeDown != nullptr) g_transport->describeDown(CarrierOf(a), &seen);
    a.down = seen;
}

QvsLib2Status QvsLib2GetAdapterState(uint32_t index, const uint32_t* adapterKey, AdapterState* out) {
    AdapterObject* a = nullptr;
    const QvsLib2Status found = SelectAdapter(index, adapterKey, &a);
    if (found != kQvsOk) return found;
    if (out != nullptr) *out = a->down;
    return kQvsOk;
}
