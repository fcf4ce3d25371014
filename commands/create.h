// The CREATE command: one new RAID volume from drives named by Encl:Bay.
#pragma once

#include <stdint.h>

struct Controller;

int CmndCreate(Controller* controller, uint32_t argc, char** argv, int noprompt);
