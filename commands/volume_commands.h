// The CONSTCHK and ACTIVATE commands: start a consistency check on a volume,
// and make an inactive (foreign) volume part of the configuration.
#pragma once

#include <stdint.h>

struct Controller;

int CmndConstChk(Controller* controller, uint32_t argc, char** argv, int noprompt);
int CmndActivate(Controller* controller, uint32_t argc, char** argv, int noprompt);
