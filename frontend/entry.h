// Program entry shared by every build: banner, diagnostic settings, library
// start-up, dispatch, closing line and exit status.
#pragma once

#include <stdint.h>

// Returns the process exit status: 0 when the command succeeded, else 1.
int QuillarcMain(uint32_t argc, char** argv);
// Sets DebugLevel from QUILLARC_DEBUG and QUILLARC_DEBUG_LEVEL.
void InitDebugSettings();
