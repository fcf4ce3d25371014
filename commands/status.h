// The STATUS command: state and background progress of every volume.
#pragma once

#include <stdint.h>

struct Controller;

int CmndStatus(Controller* controller, uint32_t argc, char** argv, int noprompt);
