// What a run under a fault may print that the fault-free run did not: the
// one list of failure reports, the statements about the machine that a
// failure must never make, the words that tell a change was not confirmed,
// and the exceptions where a field is shown empty by design.
#pragma once

#include <string>

namespace sweep {

// A line that reports a failure: what could not be done or read, the
// status it ended with, the command's own failure lines.
bool IsFailureReport(const std::string& line);

// The word that makes the line a statement about the controller, a volume
// or a drive ("not available", "optimal", "deleted successfully"...); null
// when it is none. These are never failure reports, whatever else the line
// says.
const char* StatedFact(const std::string& line);

// The output says that a change's outcome is not known, that a command of
// several changes stopped part way, or that the change was made though
// what should follow it failed: the machine may then be as before, as the
// fault-free run left it, or in between, as the output tells.
bool SaysNotConfirmed(const std::string& out);

// A line of the fault-free run that tells a change was made.
bool ClaimsAChange(const std::string& line);

// Why a line may be missing (or differ) after exit status 0 when the request
// that failed is `request` (its request-log line): a field the command
// leaves out or shows empty by design when that read fails. Null when it
// may not. added: the line is one the faulted run printed instead.
const char* ExceptionFor(const std::string& lineName, const std::string& request, const std::string& text,
                         bool added);

}  // namespace sweep
