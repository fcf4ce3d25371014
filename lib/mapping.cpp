/*
 * Asks the transport to turn a device handle into the host's bus and target, counting the exchange
 * first; the outputs are written only on success.
 */
#include "lib/mapping.h"

#include "lib/exchange_count.h"
#include "lib/transport.h"

QvsLib2Status MapHandleToBusTarget(AdapterObject& adapter, uint16_t handle, uint32_t* bus, uint32_t* target) {
    uint32_t b = kMapUnknown;
    uint32_t t = kMapUnknown;
    uint16_t h = handle;
    CountExchange();
    const QvsLib2Status status = g_transport->mapHandle(CarrierOf(adapter), &b, &t, &h);
    if (status != kQvsOk) return status;
    *bus = b;
    *target = t;
    return kQvsOk;
}
