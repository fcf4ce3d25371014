// General usage text and the HELP command.
#pragma once

#include <stdint.h>

void PrintUsage();
// argc is 2 (bare "help") or 3 ("help <keyword>"); 1 when a text was printed
// for a known keyword.
int CmndHelp(uint32_t argc, char** argv);
