#include "tests/faults/sweep_rules.h"

#include <cctype>
#include <cstring>

namespace sweep {

namespace {

enum class Where { Starts, Contains, Ends };

struct Pattern {
    Where where;
    const char* text;
};

bool Matches(const Pattern& p, const std::string& line) {
    const size_t n = std::strlen(p.text);
    switch (p.where) {
    case Where::Starts: return line.compare(0, n, p.text) == 0;
    case Where::Contains: return line.find(p.text) != std::string::npos;
    case Where::Ends: return line.size() >= n && line.compare(line.size() - n, n, p.text) == 0;
    }
    return false;
}

// The failure reports. A new report is added here only when it says what
// failed, never what the machine is.
const Pattern kFailureReports[] = {
    {Where::Starts, "QUILLARC: Error executing command "},
    {Where::Starts, "QUILLARC: IocStatus = "},
    {Where::Contains, "QVSLIB Status = 0x"},
    {Where::Contains, "could not be read"},
    {Where::Contains, "could not read"},
    {Where::Contains, "did not confirm"},
    {Where::Contains, "not confirmed"},
    {Where::Contains, "stopped after"},
    // The dispatcher's closing line after any failed opening, and the
    // reasons an opening names.
    {Where::Starts, "QUILLARC: No Controller Found at index "},
    {Where::Ends, "Couldn't get controller information!"},
    {Where::Starts, "QUILLARC: Discovery Error."},
    {Where::Ends, "is not responding (it may be in FAULT state or resetting)!"},
    {Where::Ends, "Failed getting controller information."},
    // The commands' own failure lines: "Volume deletion failed.", "Setting
    // Physical disk offline failed .", "SEP read request failed. Cannot
    // perform LOCATE.", "ACTIVATE Volume 285 Failed!", "Couldn't remove
    // existing IR volume!".
    {Where::Contains, " failed."},
    {Where::Contains, " failed for "},
    {Where::Contains, " Failed!"},
    {Where::Contains, " failed ."},
    {Where::Starts, "QUILLARC: Couldn't "},
    {Where::Starts, "QUILLARC: Error "},
    {Where::Starts, "QUILLARC: Unable to "},
    {Where::Starts, "QUILLARC: Failed to "},
    {Where::Starts, "QUILLARC: failure "},
    // CREATE's failure path always prints its error list's first entry; an
    // empty list says no check refused the drives, nothing of the machine.
    {Where::Starts, "QUILLARC: No Errors returned"},
};

// Statements about the controller, a volume or a drive. Matched without
// regard to case.
const char* const kFacts[] = {
    "successful",
    "not available",
    "not in a valid state",
    "no ir volumes",
    "optimal",
    "not found",
    "no device found",
    "invalid drive",
    "does not exist",
    "not in use",
    "is not a member",
    "is not a hot spare",
    "not inactive",
    "no volumes",
    "block size is invalid",
    "would be",
    "will be",
};

const char* const kNotConfirmed[] = {"did not confirm", "not confirmed", "stopped after",
                                     // the change is told made, though what should follow it failed
                                     "Volume created, but ", " was deleted, but "};

// Fields the commands leave out by design when the read behind them fails,
// the command going on and ending with exit status 0. Each row: the command
// line (a part of its name), the request whose failure allows it (a part of
// its request-log line), a part of the line that may be missing or shown
// otherwise ("" for any line, which may only be missing), and why.
struct Exception {
    const char* line;
    const char* request;
    const char* text;
    const char* reason;
};
const Exception kExceptions[] = {
    {"display", "raid-action 0x23", "PI Supported",
     "a volume's or drive's PI lines come from the compatibility check; without its answer there are none"},
    {"display", "raid-action 0x23", "PI Enabled",
     "a volume's or drive's PI lines come from the compatibility check; without its answer there are none"},
    {"status", "raid-action 0x23", "PI Supported",
     "a volume's PI lines come from the compatibility check; without its answer there are none"},
    {"status", "raid-action 0x23", "PI Enabled",
     "a volume's PI lines come from the compatibility check; without its answer there are none"},
    {"display", " sata ", "FRU/CRU",
     "a SATA drive's FRU line needs its IDENTIFY data to tell the maker; without them there is no line"},
    {"display", "config 0x0A", "PHY[",
     "a volume member whose disk page cannot be read is left out of the volume's list, and the report goes on"},
    {"display", "config 0x0A", "Size (in MB)                            :",
     "a volume's size needs its first member's block size; without it there is no Size line"},
    {"display", "config 0x01.1", "  Slot                                    :",
     "the slot number comes from IOC page 1; without it there is no Slot line"},
    {"display", "config 0x02.2", "Boot",
     "the boot lines come from BIOS page 2; without it there are none"},
    {"display", "firmware-upload", "  BIOS version                            : ",
     "the BIOS version is read from the boot-BIOS image; when that read fails it is 0"},
    // The same fields in a document: left out, or null.
    {"display", "raid-action 0x23", "].pi",
     "a volume's or drive's PI fields come from the compatibility check; without its answer they are null"},
    {"status", "raid-action 0x23", "].pi",
     "a volume's PI fields come from the compatibility check; without its answer they are null"},
    {"display", "config 0x01.1", ".controller.slot = ",
     "the slot number comes from IOC page 1; without it the slot is null"},
    {"display", "config 0x02.2", "boot", "the boot fields come from BIOS page 2; without it they are null"},
    {"display", "firmware-upload", ".controller.bios_version = ",
     "the BIOS version is read from the boot-BIOS image; when that read fails it is 0, null in a document"},
    {"display", " scsi 0x", "",
     "a device the controller could not identify when it was opened is left out of the report"},
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool IsFailureReport(const std::string& line) {
    for (const Pattern& p : kFailureReports)
        if (Matches(p, line)) return true;
    return false;
}

const char* StatedFact(const std::string& line) {
    const std::string lower = Lower(line);
    for (const char* fact : kFacts)
        if (lower.find(fact) != std::string::npos) return fact;
    return nullptr;
}

bool SaysNotConfirmed(const std::string& out) {
    for (const char* words : kNotConfirmed)
        if (out.find(words) != std::string::npos) return true;
    return false;
}

bool ClaimsAChange(const std::string& line) {
    return Lower(line).find("successful") != std::string::npos &&
           line.find("Utility Completed Successfully") == std::string::npos;
}

const char* ExceptionFor(const std::string& lineName, const std::string& request, const std::string& text,
                         bool added) {
    for (const Exception& e : kExceptions) {
        if (lineName.find(e.line) == std::string::npos || request.find(e.request) == std::string::npos) continue;
        if (added && *e.text == '\0') continue;
        if (text.find(e.text) != std::string::npos) return e.reason;
    }
    return nullptr;
}

}  // namespace sweep
