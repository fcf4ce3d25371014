// The STATUS command: state and background progress of every volume.
#pragma once

#include <stdint.h>

struct Controller;

int CmndStatus(Controller* controller, uint32_t argc, char** argv, int noprompt);
// The command takes no arguments of its own: false (usage printed) for more.
bool StatusArgumentsFit(uint32_t argc);
