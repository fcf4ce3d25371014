// The HOTSPARE command: make a drive a global hot spare, or (with the word
// delete) make a hot spare an ordinary drive again.
#pragma once

#include <stdint.h>

struct Controller;

int CmndHotSpare(Controller* controller, uint32_t argc, char** argv, int noprompt);
