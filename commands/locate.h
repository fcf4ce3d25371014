// The LOCATE command: the identify indicator of a drive bay, switched
// through the enclosure processor.
#pragma once

#include <stdint.h>

struct Controller;

int CmndLocate(Controller* controller, uint32_t argc, char** argv, int noprompt);
// Reads the slot's status and writes it back with the identify request set
// (on) or cleared (off); 1 on success, 0 after printing why not.
int SetSlotIdentify(Controller* controller, uint32_t enclosure, uint32_t bay, int on);
