/*
 * Hands one adapter's driver record from the transport to the caller; both pointers are required,
 * and a transport without a driver-record reader answers kQvsNotOffered.
 */
#include "lib/api/driver_record.h"

#include "lib/objects.h"
#include "lib/transport.h"

QvsLib2Status QvsLib2GetDriverRecord(const uint32_t* adapterKey, DriverRecord* out) {
    if (adapterKey == nullptr || out == nullptr) return kQvsInvalidArgument;
    AdapterObject* a = nullptr;
    const QvsLib2Status found = FindAdapter(adapterKey, &a);
    if (found != kQvsOk) return found;
    if (g_lifecycle->readDriverRecord == nullptr) return kQvsNotOffered;
    return g_lifecycle->readDriverRecord(CarrierOf(*a), out);
}
