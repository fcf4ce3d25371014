// The DELETE and DELETEVOLUME commands: every RAID volume, or the one named
// by its volume ID.
#pragma once

#include <stdint.h>

struct Controller;

int CmndDelete(Controller* controller, uint32_t argc, char** argv, int noprompt);
int CmndDeleteVolume(Controller* controller, uint32_t argc, char** argv, int noprompt);
