// The SETOFFLINE and SETONLINE commands: force a volume member offline, or
// bring one that was forced offline back.
#pragma once

#include <stdint.h>

struct Controller;

int CmndSetOffline(Controller* controller, uint32_t argc, char** argv, int noprompt);
int CmndSetOnline(Controller* controller, uint32_t argc, char** argv, int noprompt);
