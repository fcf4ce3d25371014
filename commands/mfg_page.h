// MFGPAGE (DOS program only): one byte of manufacturing page 4 or 10 in the
// controller's non-volatile memory, behind a passcode.
#pragma once

#include <stdint.h>

struct Controller;

int CmndMfgPage(Controller* controller, uint32_t argc, char** argv, int noprompt);

// A number written in hexadecimal with its 0x prefix; the argument is
// lowered in place first. False for anything else.
bool ParseHexArgument(char* argument, uint32_t* value);

// The passcode, a build setting (QUILLARC_MFGPAGE_PASSCODE), kept out of the
// sources.
extern const char kMfgPagePasscode[];
