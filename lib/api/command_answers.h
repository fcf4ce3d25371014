// One command's answers. On a shelf of hundreds of drives every request is
// a round trip through the driver, often to a drive behind an expander, so
// between these two calls the library keeps what it read: each
// configuration page and each drive's identity (INQUIRY, VPD pages, READ
// CAPACITY) is asked for at most once. Anything else that goes to the
// controller (a page write, a RAID action, a pass-through of the caller's)
// may change what was read and drops every kept answer first.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"

// Starts keeping answers (dropping any kept before).
QvsLib2Status QvsLib2BeginCommand();
// Drops the kept answers and stops keeping them.
QvsLib2Status QvsLib2EndCommand();
