// The LOGIR command: uploads the controller's IR event log to a text file,
// or clears it.
#pragma once

#include <stdint.h>

struct Controller;

int CmndLogIr(Controller* controller, uint32_t argc, char** argv, int noprompt);
