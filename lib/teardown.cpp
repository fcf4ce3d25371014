/*
 * Frees every adapter object and then the library context, letting the transport release each
 * adapter's handle first; with no context, nothing is done.
 */
#include "lib/api/teardown.h"

#include "lib/context.h"
#include "lib/objects.h"
#include "lib/scan.h"
#include "lib/transport.h"
#include "platform/pal.h"

void QvsLib2Teardown() {
    if (g_library == nullptr) return;
    AdapterObject* a = g_library->adapters;
    while (a != nullptr) {
        AdapterObject* next = a->next;
        if (g_lifecycle->release != nullptr) g_lifecycle->release(CarrierOf(*a));
        ReleaseModel(*a);
        PalFree(a);
        a = next;
    }
    PalFree(g_library);
    g_library = nullptr;
}
