// The opened controller as the command layer sees it.
#pragma once

#include <stdint.h>

#include "lib/api/qvslib2.h"

struct Controller {
    uint32_t piSupported;
    uint32_t piMixingEnabled;
    uint32_t irSupported;
    uint32_t irccDisabled;
    uint32_t index;
    AdapterInfo adapter;  // adapter.adapterKey is what handlers pass to the library
    uint8_t iocFacts[kIocFactsSize];
};

// 1 with *out set on success; 0 after printing the reason.
int OpenController(uint32_t index, Controller** out);
void CloseController(Controller* controller);

// Reads the current values of a configuration page into a buffer of known
// size, as the command layer reads every page it needs; got (optional) takes
// how much of the page came back (0 on failure).
QvsLib2Status ReadCurrentPage(const uint32_t* adapterKey, uint8_t pageType, uint8_t pageNumber, uint8_t extPageType,
                              uint32_t pageAddress, void* buffer, uint32_t size, uint32_t* got = nullptr);
