// The command dispatcher.
#pragma once

#include <stdint.h>

// 1 on success, 0 on failure, 2 when no controller could be opened.
int ExecuteCommand(uint32_t argc, char** argv);
// 1 when an argument from index 3 on equals "noprompt" in any case.
int IsNoPromptSpecified(uint32_t argc, char** argv);
