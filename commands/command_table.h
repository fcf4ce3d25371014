// The table of command words and their handlers.
#pragma once

#include <stdint.h>

struct Controller;

// Every handler gets the opened controller, the argument vector (without the
// global options, and without noprompt for the commands that take it) and
// the noprompt flag; 1 means success.
using CommandHandler = int (*)(Controller* controller, uint32_t argc, char** argv, int noprompt);

struct CommandEntry {
    const char* word;  // upper case; also the name printed in completion lines
    CommandHandler handler;
    // Used in JSON mode when set: writes the command's data into the
    // document. Commands without one run their text handler, whose lines
    // become the document's messages.
    CommandHandler jsonHandler;
    // The command honours noprompt: the dispatcher takes the word out of the
    // parameters wherever it stands, and the handler sees only the others.
    bool takesNoPrompt;
};

// Ended by a row whose word is null; searched in order, first match wins.
extern const CommandEntry kCommandTable[];
