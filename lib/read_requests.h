// Which requests only read: they change no controller configuration, drive
// contents or enclosure state. Write protection lets only these pass, and
// only these leave the answers kept for a command standing.
#pragma once

#include "lib/api/request.h"

bool RequestOnlyReads(const QvsLib2Request& request);
