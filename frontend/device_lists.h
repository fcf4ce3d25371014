// Process-wide lists of devices, hot spares and member disks, built by the
// Encl:Bay lookups and released once at exit.
#pragma once

void ReleaseDeviceLists();
