// The library's write protection: while it is on, no request that could
// change a controller's configuration, a drive's contents or an enclosure's
// state leaves the library. Only requests known to read pass.
#pragma once

#include "lib/api/request.h"

bool RequestOnlyReads(const QvsLib2Request& request);
