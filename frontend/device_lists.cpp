#include "frontend/device_lists.h"

#include "frontend/pal.h"

// The lists are filled by the Encl:Bay lookups; until a command builds one
// they stay empty and there is nothing to release.
void ReleaseDeviceLists() {}
