/*
 * Prints the general usage text and serves HELP: a keyword is looked up first among the command
 * rows, then among the standalone topics, and the text found is printed.
 */
#include "frontend/help.h"

#include "commands/command_table.h"
#include "frontend/help_texts.h"
#include "platform/pal.h"

namespace {

// Keywords are unique across commands and topics, so which is searched
// first changes nothing.
const char* HelpTextFor(const char* keyword) {
    const CommandEntry* command = FindCommand(keyword);
    if (command != nullptr) return command->helpText;
    for (const HelpEntry* row = kHelpTopics; row->keyword != nullptr; ++row) {
        if (PalStrIEqual(row->keyword, keyword)) return row->text;
    }
    return nullptr;
}

int RefuseHelpParameter() {
    PalPrintf("QUILLARC: Invalid command parameter.\n");
    PalPrintf("%s", HelpTextFor("help"));
    return 0;
}

}  // namespace

void PrintUsage() {
    for (const char* text : kUsageTexts) PalPrintf("%s", text);
}

int CmndHelp(uint32_t argc, char** argv) {
    // A bare "help" (argc 2) also ends here: it gets the refusal line and the help topic's own
    // text, and returns 0.
    if (argc != 3) return RefuseHelpParameter();
    const char* text = HelpTextFor(argv[2]);
    if (text == nullptr) return RefuseHelpParameter();
    PalPrintf("%s", text);
    return 1;
}
