/*
 * Creates the process-wide library context, releasing the previous one together with all of its
 * adapters.
 */
#include "lib/context.h"

#include "lib/api/qvslib2.h"
#include "lib/command_answers.h"
#include "lib/objects.h"
#include "lib/scan.h"
#include "platform/pal.h"

LibraryContext* g_library = nullptr;

namespace {

void ReleaseContext(LibraryContext* context) {
    AdapterObject* a = context->adapters;
    while (a != nullptr) {
        AdapterObject* next = a->next;
        ReleaseModel(*a);
        PalFree(a);
        a = next;
    }
    PalFree(context);
}

}  // namespace

QvsLib2Status QvsLib2Init() {
    auto* context = static_cast<LibraryContext*>(PalMalloc(sizeof(LibraryContext)));
    if (context == nullptr) return kQvsNoMemory;
    // The new context is allocated before the old one is freed, so a failed allocation leaves the
    // old context in place.
    if (g_library != nullptr) ReleaseContext(g_library);
    // Keys start over: answers kept under the old ones must not match.
    DropAnswers();
    context->keySerial = 1;
    g_library = context;
    return kQvsOk;
}
