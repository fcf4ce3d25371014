// How many exchanges with the controllers this process has made: requests
// delivered to the transport, handle mappings and event-log calls. A watcher
// that runs for months measures what each of its cycles costs with it.
#pragma once

#include <stdint.h>

// Counts across contexts: a teardown and a new QvsLib2Init keep counting.
uint64_t QvsLib2GetExchangeCount();
