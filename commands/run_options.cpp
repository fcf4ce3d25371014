/*
 * Run options are matched, in any case, against a table whose entries point at RunOptions flags.
 * TakeRunOptions clears the single stored set, sets a flag for each leading match and removes
 * those words from argv.
 */
#include "commands/run_options.h"

#include "platform/pal.h"

namespace {

RunOptions g_options{};

struct OptionWord {
    const char* word;
    bool RunOptions::*flag;
};

// Both -j and --json set the same flag, and a repeated word simply sets its flag again.
const OptionWord kOptions[] = {
    {"--dry-run", &RunOptions::dryRun},
    {"--force", &RunOptions::force},
    {"--json", &RunOptions::json},
    {"-j", &RunOptions::json},
};

const OptionWord* FindOption(const char* word) {
    for (const OptionWord& o : kOptions) {
        if (PalStrIEqual(word, o.word)) return &o;
    }
    return nullptr;
}

bool TakeOne(const char* word) {
    const OptionWord* o = FindOption(word);
    if (o == nullptr) return false;
    g_options.*o->flag = true;
    return true;
}

}  // namespace

uint32_t TakeRunOptions(uint32_t argc, char** argv) {
    g_options = RunOptions{};
    uint32_t taken = 0;
    while (1 + taken < argc && TakeOne(argv[1 + taken])) ++taken;
    if (taken == 0) return argc;
    for (uint32_t i = 1; i + taken < argc; ++i) argv[i] = argv[i + taken];
    for (uint32_t i = argc - taken; i < argc; ++i) argv[i] = nullptr;
    return argc - taken;
}

bool IsRunOptionWord(const char* word) { return FindOption(word) != nullptr; }

const RunOptions& CurrentRunOptions() { return g_options; }
