// The library's own side of lib/api/exchange_count.h.
#pragma once

// Called once for each call into the transport that reaches a controller.
void CountExchange();
