// The toolbox: clearing persistent data and the diagnostic console.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"

// Clears the persistent data one selector names; other selectors give 23.
QvsLib2Status QvsLib2ToolboxClean(const uint32_t* adapterKey, uint32_t selector, QvsLib2LastStatus* status);
// Runs one command of the controller's diagnostic console. *outputSize is the
// capacity of output in, the length of the answer out; the answer is always
// terminated.
QvsLib2Status QvsLib2ToolboxDiagCommand(const uint32_t* adapterKey, const char* command, char* output,
                                        uint32_t* outputSize, QvsLib2LastStatus* status);
