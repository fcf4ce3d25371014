// The JSON forms of the commands that report data (LIST, DISPLAY, STATUS):
// same arguments, same failures and the same facts as their text reports,
// written into the document (frontend/json_document.h). Handlers have the
// command table's signature; 1 means success.
#pragma once

#include <stdint.h>

struct Controller;

int JsonList();
int JsonDisplay(Controller* controller, uint32_t argc, char** argv, int noprompt);
int JsonStatus(Controller* controller, uint32_t argc, char** argv, int noprompt);
