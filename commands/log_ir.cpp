#include "commands/log_ir.h"

#include "commands/command_helpers.h"
#include "commands/command_table.h"
#include "commands/confirm.h"
#include "commands/controller.h"
#include "commands/run_options.h"
#include "commands/unconfirmed.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/bytes.h"
#include "lib/api/wire/ioc_facts.h"
#include "lib/api/wire/pages.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

constexpr const char* kProgram = "QUILLARC";
constexpr const char* kDefaultFileName = "logir.log";
// What the file says made it; the program's version is the one the banner shows.
constexpr const char* kToolName = "quillarc";
constexpr const char* kToolVersion = "17.00.00.00";
constexpr const char* kLogDefinitionsRevision = "00.00.10";
constexpr uint32_t kAnswerSize = 80;
constexpr uint32_t kEntryLineSize = 32;

constexpr const char* kRuleLine = "=============================================\n";
constexpr const char* kNote =
    "NOTE: Timestamp is time when log entry was \n"
    "      generated and is number of secs \n"
    "      elapsed since the card was last reset.\n\n";

void LowerInPlace(char* text) {
    for (; *text != '\0'; ++text) *text = static_cast<char>(PalToLower(static_cast<unsigned char>(*text)));
}

// Log page 0 as read from the controller. The buffer always covers the
// page's fixed part, so a page shorter than that reads as an empty log.
struct LogPage {
    PalBlock<uint8_t> bytes{nullptr};
    uint32_t size = 0;  // the page's own size

    uint16_t Count() const { return wire::Get16(bytes.get(), page::log0::kNumEntries); }
    // Entries the page really holds: a count larger than the page is never
    // followed past its end.
    uint32_t EntriesHeld() const {
        const uint32_t room = size > page::log0::kEntries ? (size - page::log0::kEntries) / page::log0::kEntrySize : 0;
        return Count() < room ? Count() : room;
    }
};

enum class ReadStep { kHeader, kAllocate, kPage, kDone };

ReadStep ReadLogPage(Controller* c, LogPage& log) {
    const uint32_t* adapter = &c->adapter.adapterKey;
    uint32_t size = 0;
    if (QvsLib2ReadConfigPage(adapter, 0, page::kTypeExtended, 0, page::kExtLog, kPageModeSizeOnly, nullptr, &size) !=
        kQvsOk) {
        return ReadStep::kHeader;
    }
    log.bytes = PalBlock<uint8_t>(size > page::log0::kEntries ? size : page::log0::kEntries);
    if (!log.bytes) return ReadStep::kAllocate;
    uint32_t got = size;
    if (QvsLib2ReadConfigPage(adapter, 0, page::kTypeExtended, 0, page::kExtLog, kPageModeCurrent, log.bytes.get(), &got) !=
        kQvsOk) {
        return ReadStep::kPage;
    }
    log.size = size;
    return ReadStep::kDone;
}

// Debug lines for a failed read; the header failure has its own line only
// when clearing.
bool ReadFailed(ReadStep step, bool clearing) {
    switch (step) {
        case ReadStep::kHeader:
            if (clearing) PalDebugPrintf(2, "%s: Log config page 0 Header read failed!\n ", kProgram);
            return true;
        case ReadStep::kAllocate:
            PalDebugPrintf(2, "%s: failure allocating Log page 0\n ", kProgram);
            return true;
        case ReadStep::kPage:
            PalDebugPrintf(2, "%s: Log config page 0 read failed!\n ", kProgram);
            return true;
        case ReadStep::kDone:
            break;
    }
    return false;
}

void WriteHeader(PalFile* file, uint32_t entryCount, uint32_t iocNumber) {
    PalDateTime now{};
    PalLocalTime(&now);
    PalFilePrintf(file, "%s", kRuleLine);
    PalFilePrintf(file, "IR Log Data Parsed: %04u:%02u:%02u %02u:%02u:%02u\n", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    PalFilePrintf(file, "Number of Log Entries = %d on IOC: %d\n", static_cast<int>(entryCount),
                  static_cast<int>(iocNumber));
    PalFilePrintf(file, "Log created using %s v%s\n", kToolName, kToolVersion);
    PalFilePrintf(file, "IR Log Definitions Revision Level: v%s\n", kLogDefinitionsRevision);
    PalFilePrintf(file, "%s", kRuleLine);
    PalFilePrintf(file, "%s", kNote);
}

// One entry, a line per 4-byte word, each word shown as a big-endian number.
void WriteEntry(PalFile* file, const uint8_t* entry) {
    char line[kEntryLineSize];
    for (uint32_t offset = 0; offset < page::log0::kEntrySize; offset += 4) {
        PalSprintf(line, sizeof line, "0x%02X:%02X %02X %02X %02X\n", offset, entry[offset + 3], entry[offset + 2],
                   entry[offset + 1], entry[offset]);
        PalFilePrintf(file, "%s", line);
        PalDebugPrintf(1, "%s", line);
    }
    PalFilePrintf(file, "\n");
    PalDebugPrintf(1, "\n");
}

bool UploadLog(Controller* c, PalFile* file) {
    LogPage log;
    if (ReadFailed(ReadLogPage(c, log), false)) return false;
    WriteHeader(file, log.Count(), c->iocFacts[facts::kIocNumber]);
    for (uint32_t i = 0; i < log.EntriesHeld(); ++i) {
        WriteEntry(file, log.bytes.get() + page::log0::kEntries + i * page::log0::kEntrySize);
    }
    return true;
}

bool ClearLog(Controller* c) {
    LogPage log;
    if (ReadFailed(ReadLogPage(c, log), true)) return false;
    const uint16_t entries = log.Count();
    wire::Put16(log.bytes.get(), page::log0::kNumEntries, 0);
    uint32_t size = log.size;
    const QvsLib2Status status = QvsLib2WriteConfigPage(&c->adapter.adapterKey, 0, page::kTypeExtended, 0,
                                                        page::kExtLog, kPageModeCurrent, log.bytes.get(), &size);
    if (QvsLib2OutcomeUnknown(status) && entries != 0) {
        LogPage now;
        const bool reread = ReadLogPage(c, now) == ReadStep::kDone;
        ReportUnconfirmed("the clearing of the log", !reread ? Seen::Unknown : now.Count() == 0 ? Seen::Found : Seen::Absent,
                          "the log is now empty", "the log still holds its entries");
    }
    return status == kQvsOk;
}

// What an upload would write or a clear would drop, read but neither
// written to a file nor to the controller.
int ReportDryRun(Controller* c, bool upload, const char* fileName) {
    LogPage log;
    if (ReadFailed(ReadLogPage(c, log), !upload)) {
        PalPrintf("%s: LogIR command failed.\n", kProgram);
        return 0;
    }
    // The file's name whole, however long a path the user gave.
    const size_t size = 96 + (upload ? PalStrLen(fileName) : 0);
    PalBlock<char> what(size);
    if (!what) return 0;
    if (upload) {
        PalSprintf(what.get(), size, "the %u entries of the IR event log would be written to the file %s",
                   static_cast<unsigned>(log.Count()), fileName);
    } else {
        PalSprintf(what.get(), size, "the %u entries of the IR event log would be cleared",
                   static_cast<unsigned>(log.Count()));
    }
    return ::ReportDryRun(what.get());
}

bool ConfirmClear() {
    if (RefusePromptInJsonMode()) return false;
    PalPrintf("WARNING: Proceeding with this operation will erase all log information \n"
              "         stored in the controller. Are you sure you want to proceed (YES/NO)? ");
    char answer[kAnswerSize];
    if (PalStrIEqual(PalReadLine(answer, sizeof answer), "YES")) return true;
    PalPrintf("%s: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n", kProgram);
    return false;
}

}  // namespace

// The dispatcher has taken noprompt out wherever it stood: what is left is
// the action and the file name (which only an upload uses).
int CmndLogIr(Controller* c, uint32_t argc, char** argv, int noprompt) {
    if (argc < 4 || argc > 5) {
        PalPrintf("%s: Incorrect number of command line parameters for 'LOGIR' command!\n", kProgram);
        PrintUsage("LOGIR");
        return 0;
    }
    char* action = argv[3];
    LowerInPlace(action);
    const bool upload = PalStrEqual(action, "upload");
    if (!PalIsAlpha(static_cast<unsigned char>(action[0])) || !(upload || PalStrEqual(action, "clear"))) {
        PalPrintf("%s: Invalid action specified \"%s\"!\n", kProgram, action);
        PrintUsage("LOGIR");
        return 0;
    }
    // A file name that begins with a letter is lowered where it stands.
    if (argc == 5 && PalIsAlpha(static_cast<unsigned char>(argv[4][0]))) LowerInPlace(argv[4]);

    // The name is used where it stands, so any name the system accepts
    // (long names and paths included) reaches the file system unshortened.
    PalFile* file = nullptr;
    const char* fileName = argc == 5 ? argv[4] : kDefaultFileName;
    // A dry run writes no file: one already there keeps what it holds.
    if (IsDryRun()) return ReportDryRun(c, upload, fileName);
    if (upload) {
        file = PalFileOpen(fileName, "w");
        if (file == nullptr) {
            PalPrintf("WARNING : Unable to open the specified file %s for logging\n", fileName);
            return 0;
        }
    } else if (!noprompt && !ConfirmClear()) {
        return 0;
    }

    const bool read = upload ? UploadLog(c, file) : ClearLog(c);
    // A log that did not reach its file is no copy of it.
    const bool written = CloseOutputFile(file, fileName);
    if (!read || !written) {
        PalPrintf(upload ? "%s: Error uploading IR Log entries!\n" : "%s: Error clearing IR Log entries!\n", kProgram);
        PalPrintf("%s: LogIR command failed.\n", kProgram);
        return 0;
    }
    PalPrintf("%s: LogIR command successful.\n", kProgram);
    return 1;
}
