// The volume a command names by its ID (the volume's device handle): the
// argument read, the volume looked up, and the refusals printed in the
// command's own words.
#pragma once

#include <stdint.h>

#include "commands/object_walk.h"

struct Controller;

// False after "Invalid Volume ID specified" and, when given, the command's
// usage text.
bool ParseVolumeIdArgument(const char* argument, const char* usage, uint32_t* id);

// Looks the volume up and copies its record to out, which the caller
// allocated (null when that failed). True when found; otherwise false after
// the reason: no volumes, "There is no IR volume ... = <id>" and then idEnd
// (the commands differ in the blank before the "!"), or what could not be
// read.
bool ResolveVolumeId(Controller* controller, uint32_t id, const char* idEnd, VolumeInfo* out);
