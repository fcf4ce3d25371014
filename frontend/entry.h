// Program entry shared by every build: banner, diagnostic settings, library
// start-up, dispatch, closing line and exit status.
#pragma once

#include <stdint.h>

// What one platform does around the library's life that the others do not;
// a platform with no such needs passes none.
struct PlatformHooks {
    // Once the library is up: the UEFI program takes the controllers from
    // their firmware driver.
    void (*libraryStarted)();
    // At exit, after the library gave back what it held: the UEFI program
    // hands the controllers back to their driver.
    void (*libraryEnded)();
};

// Returns the process exit status: 0 when the command succeeded, else 1.
int QuillarcMain(uint32_t argc, char** argv, const PlatformHooks& hooks = {});
// Sets DebugLevel from QUILLARC_DEBUG and QUILLARC_DEBUG_LEVEL.
void InitDebugSettings();
