// Judges one run under a fault against the fault-free run of the same line.
//
// The rules, in the order they are looked at:
// - The run ends within kRunBoundSeconds, by exiting, and standard error
//   carries no sanitizer report.
// - Exit status 0: the fault was retried away or did not matter, so nothing
//   shows it: standard output and the machine's state afterwards are those
//   of the fault-free run, byte for byte (sweep_rules.cpp lists the few
//   fields shown empty by design, none so far), and that run succeeded too.
// - Another exit status: every line the fault-free run did not print is a
//   failure report (sweep_rules.cpp holds the one list) and never a
//   statement about the controller, a volume or a drive. For a JSON document
//   its messages are those lines, the document says failure and carries an
//   error message, and no field outside the frame holds a value the
//   fault-free document did not (null, "not known", always may).
// - The machine afterwards, for a failed run:
//   - as before: allowed; but a line of the fault-free run telling a change
//     succeeded must not be printed;
//   - as the fault-free run left it (and that run changed something): the
//     output either prints every line of the fault-free run that told the
//     change succeeded, or says the change was not confirmed;
//   - anything else (a command of several changes stopped part way):
//     allowed only when the output says a change was not confirmed or that
//     the command stopped after some of its changes. Whether it names each
//     change made and not made is left to reading violations.txt: the sweep
//     cannot tell which lines name which change.
#pragma once

#include <string>
#include <vector>

#include "tests/faults/sweep_run.h"

namespace sweep {

struct Verdict {
    // Where the machine ended: "as before", "as the fault-free run left it"
    // (or both, when that run changed nothing), or "neither".
    std::string state;
    // One entry per broken rule, each a sentence naming what broke it.
    std::vector<std::string> problems;
};

struct Judged {
    std::string lineName;
    std::string request;  // the request-log line (or host-view access) that failed
    bool json = false;
};

Verdict Judge(const Judged& what, const RunResult& reference, const std::string& startState, const RunResult& run);

// The lines of a and b as a unified diff without context headers: " " both,
// "-" only in a, "+" only in b.
std::string LineDiff(const std::string& a, const std::string& b);

}  // namespace sweep
