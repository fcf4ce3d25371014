// The UEFI program only: the controllers' own firmware driver is set aside
// while the program drives the controllers itself, and handed them back at
// exit (platform/uefi).
#pragma once

// After the library started. Tells the user about each driver it
// disconnects; a failure is reported and the program goes on.
void PalDetachControllerDrivers();
// At exit, after the library gave every controller's buffers back.
void PalReattachControllerDrivers();
