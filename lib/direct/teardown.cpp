/*
 * Releases the whole library context in two passes: the first releases each adapter's message-unit
 * handle and its model while the list is still whole, the second frees every handle and adapter
 * object, and the context goes last.
 */
#include "lib/api/teardown.h"

#include "lib/context.h"
#include "lib/objects.h"
#include "lib/scan.h"
#include "platform/pal.h"
#include "transport/direct/message_unit.h"

void QvsLib2Teardown() {
    if (g_library == nullptr) return;
    for (AdapterObject* a = g_library->adapters; a != nullptr; a = a->next) {
        auto* mu = static_cast<MuAdapter*>(const_cast<void*>(a->transportHandle));
        if (mu != nullptr) MuRelease(*mu);
        ReleaseModel(*a);
    }
    AdapterObject* a = g_library->adapters;
    while (a != nullptr) {
        AdapterObject* next = a->next;
        PalFree(const_cast<void*>(a->transportHandle));
        PalFree(a);
        a = next;
    }
    PalFree(g_library);
    g_library = nullptr;
}
