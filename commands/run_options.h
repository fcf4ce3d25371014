// Options that apply to a whole run, given before the controller index.
#pragma once

#include <stdint.h>

struct RunOptions {
    bool dryRun;  // look and check, change nothing
    bool json;    // one JSON document on standard output, nothing else
    bool force;   // change a disk the operating system uses (the usual questions still come)
};

// Takes the leading options out of the argument vector (argv[1] onwards),
// shifting the rest down; returns the new count. Words after the first
// non-option are never taken, so a volume or file named like an option
// stays an argument.
uint32_t TakeRunOptions(uint32_t argc, char** argv);

// Whether a word is one of the options above, in any case. Such a word after
// the controller index is a misplaced option, never a parameter.
bool IsRunOptionWord(const char* word);

const RunOptions& CurrentRunOptions();
inline bool IsDryRun() { return CurrentRunOptions().dryRun; }
inline bool IsJsonMode() { return CurrentRunOptions().json; }
inline bool IsForced() { return CurrentRunOptions().force; }
