#include "lib/context.h"

#include "frontend/pal.h"
#include "lib/qvslib2.h"

LibraryContext* g_library = nullptr;

QvsLib2Status QvsLib2Init() {
    auto* context = static_cast<LibraryContext*>(PalMalloc(sizeof(LibraryContext)));
    if (context == nullptr) return kQvsNoMemory;
    if (g_library != nullptr) PalFree(g_library);
    context->keySerial = 1;
    g_library = context;
    return kQvsOk;
}
