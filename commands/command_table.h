// The table of commands: one row holds everything the program knows about a
// command word.
#pragma once

#include <stdint.h>

struct Controller;

// Every handler gets the opened controller, the argument vector (without the
// global options, and without noprompt for the commands that take it) and
// the noprompt flag; 1 means success.
using CommandHandler = int (*)(Controller* controller, uint32_t argc, char** argv, int noprompt);

// The programs a command exists in, as bits: a command outside the running
// program is unknown there, to the dispatcher and to HELP alike.
enum ProgramBits : uint8_t {
    kLinuxProgram = 1u << 0,
    kUefiProgram = 1u << 1,
    kDosProgram = 1u << 2,
    kEveryProgram = kLinuxProgram | kUefiProgram | kDosProgram,
};

struct CommandEntry {
    const char* word;  // upper case; also the name printed in completion lines and the HELP keyword
    CommandHandler handler;
    // Used in JSON mode when set: writes the command's data into the
    // document. Commands without one run their text handler, whose lines
    // become the document's messages.
    CommandHandler jsonHandler;
    // The command honours noprompt: the dispatcher takes the word out of the
    // parameters wherever it stands, and the handler sees only the others.
    bool takesNoPrompt;
    const char* usage;     // printed on wrong arguments; null for a command that never prints one
    const char* helpText;  // what HELP <word> prints
    uint8_t programs;      // ProgramBits
    // Firmware without integrated RAID still answers the commands that only
    // look at hardware.
    bool needsRaidFirmware;
};

// Ended by a row whose word is null; searched in order, first match wins.
extern const CommandEntry kCommandTable[];

// The row of the word (any case) among the running program's commands; null
// when it has none.
const CommandEntry* FindCommand(const char* word);

// The usage text of the word's row, which every handler prints on wrong
// arguments; "" for a word without one.
const char* UsageOf(const char* word);
// Prints it as the handlers do, followed by a line end.
void PrintUsage(const char* word);
