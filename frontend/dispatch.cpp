#include "frontend/dispatch.h"

#include "commands/adapter_down.h"
#include "commands/command_table.h"
#include "commands/controller.h"
#include "commands/json_commands.h"
#include "commands/json_document.h"
#include "commands/list.h"
#include "commands/run_options.h"
#include "frontend/help.h"
#include "platform/pal.h"

namespace {

constexpr uint32_t kMaxControllerIndex = 255;

int RefuseCommand(const char* message) {
    PalPrintf("%s", message);
    PrintUsage();
    return 0;
}

// A global option after the controller index would be read as a parameter:
// a volume named after it, or a dry run that runs for real. Refused before
// anything reaches a controller.
bool RefuseMisplacedOption(uint32_t argc, char** argv) {
    for (uint32_t i = 2; i < argc; ++i) {
        if (IsRunOptionWord(argv[i])) {
            PalPrintf("QUILLARC: The option %s must be given before the controller index.\n", argv[i]);
            return true;
        }
    }
    return false;
}

// Takes the word out where it stands, so that every parameter a command
// reads by position is one the user meant as such.
uint32_t TakeNoPromptWords(uint32_t argc, char** argv) {
    uint32_t kept = 3;
    for (uint32_t i = 3; i < argc; ++i) {
        if (!PalStrIEqual(argv[i], "noprompt")) argv[kept++] = argv[i];
    }
    if (kept >= argc) return argc;
    for (uint32_t i = kept; i < argc; ++i) argv[i] = nullptr;
    return kept;
}

}  // namespace

int IsNoPromptSpecified(uint32_t argc, char** argv) {
    for (uint32_t i = 3; i < argc; ++i) {
        if (PalStrIEqual(argv[i], "noprompt")) return 1;
    }
    return 0;
}

int ExecuteCommand(uint32_t argc, char** argv) {
    if (argc < 2) return RefuseCommand("QUILLARC: No command specified.\n");
    if (argc == 2) {
        if (PalStrIEqual(argv[1], "list")) {
            if (!IsJsonMode()) return CmndList();
            JsonNoteCommand("LIST", nullptr);
            return JsonList();
        }
        if (PalStrIEqual(argv[1], "help")) return CmndHelp(2, argv);
        return RefuseCommand("QUILLARC: Invalid command specified.\n");
    }
    if (argc == 3 && PalStrIEqual(argv[1], "help")) return CmndHelp(3, argv);

    if (RefuseMisplacedOption(argc, argv)) return 0;
    const CommandEntry* row = FindCommand(argv[2]);
    if (row == nullptr) return RefuseCommand("QUILLARC: Invalid command specified.\n");

    uint32_t index = 0;
    // The UEFI program's conversion takes the empty text for 0; an index
    // nobody typed must never select a controller.
    if (argv[1][0] == '\0' || !PalStrToNum(argv[1], &index)) {
        PalPrintf("QUILLARC: Invalid controller index specified.\n");
        return 0;
    }
    if (index > kMaxControllerIndex) {
        PalPrintf("QUILLARC: Controller Index is greater than supported Controllers %d.\n",
                  static_cast<int>(kMaxControllerIndex));
        return 0;
    }

    if (IsJsonMode()) JsonNoteCommand(row->word, &index);
    const int noprompt = IsNoPromptSpecified(argc, argv);
    if (row->takesNoPrompt) argc = TakeNoPromptWords(argc, argv);

    Controller* controller = nullptr;
    const bool opened = OpenController(index, &controller) == 1;
    // Whatever the command does next, a script learns how the controller
    // stands (a controller discovery did not find has no state).
    AdapterState known{};
    if (IsJsonMode() && QvsLib2GetAdapterState(index, nullptr, &known) == kQvsOk) {
        JsonWriter& out = JsonData();
        out.Key("controller_state");
        out.BeginObject();
        WriteJsonControllerState(out, index, !opened);
        out.EndObject();
    }
    if (!opened) {
        PalPrintf("QUILLARC: No Controller Found at index %d.\n", static_cast<int>(index));
        return 2;
    }

    if (controller->irSupported == 0 && row->needsRaidFirmware) {
        PalPrintf("QUILLARC: The %s command is not supported by the firmware currently loaded on controller %d.\n",
                  row->word, static_cast<int>(index));
        CloseController(controller);
        return 0;
    }

    const bool json = IsJsonMode();
    const CommandHandler handler = json && row->jsonHandler != nullptr ? row->jsonHandler : row->handler;
    const int result = handler(controller, argc, argv, noprompt);
    if (result == 1) {
        if (!json) PalPrintf("QUILLARC: Command %s Completed Successfully.\n", row->word);
        CloseController(controller);
        return 1;
    }
    PalPrintf("QUILLARC: Error executing command %s.\n", row->word);
    CloseController(controller);
    return 0;
}
