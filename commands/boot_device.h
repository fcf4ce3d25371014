// The boot device commands: a RAID volume (BOOTIR, ALTBOOTIR) or a drive by
// enclosure and bay (BOOTENCL, ALTBOOTENCL) becomes the primary or alternate
// boot device in BIOS page 2.
#pragma once

#include <stdint.h>

struct Controller;

int CmndBootIr(Controller* controller, uint32_t argc, char** argv, int noprompt);
int CmndBootEncl(Controller* controller, uint32_t argc, char** argv, int noprompt);
int CmndAltBootIr(Controller* controller, uint32_t argc, char** argv, int noprompt);
int CmndAltBootEncl(Controller* controller, uint32_t argc, char** argv, int noprompt);
