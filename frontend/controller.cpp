#include "frontend/controller.h"

#include "frontend/pal.h"

// Opening needs the library's discovery and configuration pages; until they
// exist no controller can be opened, and the dispatcher says so.
int OpenController(uint32_t /*index*/, Controller** /*out*/) { return 0; }

void CloseController(Controller* controller) { PalFree(controller); }
