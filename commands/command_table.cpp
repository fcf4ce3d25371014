/*
 * Holds the table of commands and the lookups on it. Each row ties a command word to its handler,
 * its optional JSON handler, its usage and help texts, the programs it exists in and whether it
 * needs RAID firmware. FindCommand walks the rows up to the null-word terminator and skips words
 * that do not belong to the running program, so UsageOf and PrintUsage see only those commands.
 */
#include "commands/command_table.h"

#include "commands/boot_device.h"
#include "commands/command_texts.h"
#include "commands/create.h"
#include "commands/delete.h"
#include "commands/display.h"
#include "commands/hot_spare.h"
#include "commands/json_commands.h"
#include "commands/locate.h"
#include "commands/log_ir.h"
#include "commands/mfg_page.h"
#include "commands/set_online_offline.h"
#include "commands/status.h"
#include "commands/volume_commands.h"
#include "platform/common/build_profile.h"
#include "platform/pal.h"

namespace {

// Exactly one program bit is chosen from the build profile: Linux first, then UEFI, otherwise DOS.
// Example: in a UEFI build, MFGPAGE's row has only kDosProgram, so the mask in FindCommand is zero
// and the word is unknown there.
constexpr uint8_t kThisProgram = profile::kLinux ? kLinuxProgram : profile::kUefi ? kUefiProgram : kDosProgram;

// Only the program MFGPAGE's row names is linked with its handler, and with
// the passcode behind it; the others must not even name it.
constexpr CommandHandler MfgPageHandler() {
    // Because the branch is if constexpr, CmndMfgPage is referenced only in a DOS build, while
    // other builds get a null handler in the row.
    if constexpr ((kThisProgram & kDosProgram) != 0) {
        return CmndMfgPage;
    } else {
        return nullptr;
    }
}

// These named flags let each row read as kNoPrompt or !kRaid rather than as bare true or false.
constexpr bool kNoPrompt = true;
constexpr bool kRaid = true;

}  // namespace

// The order is the order of the table the dispatcher searches.
const CommandEntry kCommandTable[] = {
    {"DISPLAY", CmndDisplay, JsonDisplay, false, usage::kDisplay, help::kDisplay, kEveryProgram, !kRaid},
    {"STATUS", CmndStatus, JsonStatus, false, usage::kStatus, help::kStatus, kEveryProgram, kRaid},
    {"SETOFFLINE", CmndSetOffline, nullptr, false, usage::kSetOffline, help::kSetOffline, kEveryProgram, kRaid},
    {"SETONLINE", CmndSetOnline, nullptr, false, usage::kSetOnline, help::kSetOnline, kEveryProgram, kRaid},
    {"CREATE", CmndCreate, nullptr, kNoPrompt, usage::kCreate, help::kCreate, kEveryProgram, kRaid},
    {"DELETE", CmndDelete, nullptr, kNoPrompt, usage::kDelete, help::kDelete, kEveryProgram, kRaid},
    {"DELETEVOLUME", CmndDeleteVolume, nullptr, kNoPrompt, usage::kDeleteVolume, help::kDeleteVolume, kEveryProgram,
     kRaid},
    {"HOTSPARE", CmndHotSpare, nullptr, false, usage::kHotSpare, help::kHotSpare, kEveryProgram, kRaid},
    {"CONSTCHK", CmndConstChk, nullptr, kNoPrompt, usage::kConstChk, help::kConstChk, kEveryProgram, kRaid},
    {"LOGIR", CmndLogIr, nullptr, kNoPrompt, usage::kLogIr, help::kLogIr, kEveryProgram, kRaid},
    {"BOOTIR", CmndBootIr, nullptr, false, usage::kBootIr, help::kBootIr, kEveryProgram, kRaid},
    {"BOOTENCL", CmndBootEncl, nullptr, false, usage::kBootEncl, help::kBootEncl, kEveryProgram, kRaid},
    {"ALTBOOTIR", CmndAltBootIr, nullptr, false, usage::kAltBootIr, help::kAltBootIr, kEveryProgram, kRaid},
    {"ALTBOOTENCL", CmndAltBootEncl, nullptr, false, usage::kAltBootEncl, help::kAltBootEncl, kEveryProgram, kRaid},
    {"MFGPAGE", MfgPageHandler(), nullptr, false, usage::kMfgPage, help::kMfgPage, kDosProgram, !kRaid},
    {"ACTIVATE", CmndActivate, nullptr, false, usage::kActivate, help::kActivate, kEveryProgram, kRaid},
    {"LOCATE", CmndLocate, nullptr, false, usage::kLocate, help::kLocate, kEveryProgram, !kRaid},
    {nullptr, nullptr, nullptr, false, nullptr, nullptr, 0, false},
};

const CommandEntry* FindCommand(const char* word) {
    for (const CommandEntry* row = kCommandTable; row->word != nullptr; ++row) {
        // A row matches only if it is in this program and its word equals the argument without
        // regard to case. The first such row is returned.
        if ((row->programs & kThisProgram) != 0 && PalStrIEqual(row->word, word)) return row;
    }
    return nullptr;
}

const char* UsageOf(const char* word) {
    const CommandEntry* row = FindCommand(word);
    // Both an unknown word and a row with a null usage give "", so PrintUsage then prints just a
    // line end.
    return row != nullptr && row->usage != nullptr ? row->usage : "";
}

// The extra line end comes after the usage text's own trailing newline, if it has one.
void PrintUsage(const char* word) { PalPrintf("%s\n", UsageOf(word)); }
