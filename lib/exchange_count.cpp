/*
 * One process-wide counter that only CountExchange raises.
 */
#include "lib/exchange_count.h"

#include "lib/api/exchange_count.h"

namespace {
uint64_t g_exchanges = 0;
}

void CountExchange() { ++g_exchanges; }

uint64_t QvsLib2GetExchangeCount() { return g_exchanges; }
