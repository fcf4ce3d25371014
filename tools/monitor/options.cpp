/*
 * Turns the command line into Options in two passes. The first pass only looks for --check, so
 * that any usage error exits with the plugin's UNKNOWN status whenever --check is present. The
 * second pass reads each argument in turn and checks numbers and settings as they come. Bare whole
 * numbers from 0 to 255 pick controllers. The program and sendmail paths are checked only after
 * every argument has been read.
 */
#include "tools/monitor/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/monitor/check.h"

namespace monitor {

// Printed after each usage error as well as for --help.
const char kUsage[] =
    "Usage: quillarc-monitor [OPTIONS] [<controller #>...]\n"
    "Watches the controllers (all without a number) and reports every change once.\n"
    "Modes (default: run until stopped):\n"
    "  --oneshot            report what changed since the saved state, then exit\n"
    "  --check              monitoring plugin: one line, exit 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN\n"
    "  --test               send a TestMessage event for each controller, then exit\n"
    "Settings:\n"
    "  --delay SECONDS      re-read every controller at least this often (default 60)\n"
    "  --poll SECONDS       read the driver's event queue this often (default 5)\n"
    "  --cycles N           stop after N cycles\n"
    "  --state-dir DIR      where the last state is kept (default /var/lib/quillarc-monitor)\n"
    "  --textfile DIR       write DIR/quillarc.prom for the node exporter after every cycle\n"
    "  --rebuild-step PCT   report rebuild progress every PCT percent (default 20)\n"
    "Where events go (any combination; standard error unless --quiet):\n"
    "  --program PATH       run PATH EVENT CONTROLLER OBJECT for each event\n"
    "  --mail ADDRESS       mail each event through sendmail\n"
    "  --sendmail PATH      the mail program (default /usr/sbin/sendmail)\n"
    "  --json-lines FILE    append each event to FILE as one JSON object\n"
    "  --quiet              no event lines on standard error\n"
    "  -h, --help           this text\n"
    "  --version            the program's version\n";

namespace {

// Accepts only a whole string of seconds from 0 to one year (31,536,000). Trailing text, overflow
// and negatives fail, and so does NaN: it compares false, so !(v >= 0) refuses it.
bool ParseSeconds(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !(v >= 0) || v > 86400 * 365) return false;
    value = v;
    return true;
}

bool ParseWhole(const char* text, unsigned long most, unsigned long& value) {
    // strtoul alone would skip leading spaces and take a sign, so " 5" or "+5" would pass as 5.
    // Requiring a digit first refuses all of these.
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (*end != '\0' || errno != 0 || v > most) return false;
    value = v;
    return true;
}

// A plugin's every failure to look is UNKNOWN, its usage errors included.
int UsageError(bool plugin, const std::string& why) {
    std::fprintf(stderr, "quillarc-monitor: %s\n%s", why.c_str(), kUsage);
    // Outside plugin mode a usage error exits 2.
    return plugin ? kCheckUnknown : 2;
}

}  // namespace

int ParseOptions(int argc, char** argv, Options& o) {
    // --check decides the exit status of a usage error, wherever it stands.
    bool plugin = false;
    // Scans every argument so that "--delay x --check" also exits UNKNOWN, even though --check
    // comes after the error.
    for (int i = 1; i < argc; ++i) plugin = plugin || std::strcmp(argv[i], "--check") == 0;
    bool modeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // value is the next argument, or null at the end. takes() consumes it only when the name
        // matches and a value exists. A trailing "--delay" therefore falls through to the number
        // test and then to the unknown-argument error with its "(or its value is missing)" hint.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const auto takes = [&](const char* name) {
            if (arg != name) return false;
            if (value == nullptr) return false;
            ++i;
            return true;
        };
        unsigned long whole = 0;
        const Mode* mode = nullptr;
        // Pointers to these static objects let the three modes share one branch. The same mode
        // given twice passes; two different ones fail.
        static const Mode kOneshot = Mode::Oneshot, kCheck = Mode::Check, kTest = Mode::Test;
        if (arg == "--oneshot") mode = &kOneshot;
        if (arg == "--check") mode = &kCheck;
        if (arg == "--test") mode = &kTest;
        if (mode != nullptr) {
            if (modeGiven && o.mode != *mode) return UsageError(plugin, "only one of --oneshot, --check and --test");
            modeGiven = true;
            o.mode = *mode;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            // -1 tells the caller to exit without running, with the text already printed.
            return -1;
        } else if (arg == "--version") {
            std::puts("quillarc-monitor " QUILLARC_MONITOR_VERSION);
            return -1;
        } else if (arg == "--quiet") {
            o.destinations.standardError = false;
        } else if (takes("--delay")) {
            if (!ParseSeconds(value, o.delay)) return UsageError(plugin, "--delay takes seconds, not \"" + std::string(value) + "\"");
        } else if (takes("--poll")) {
            if (!ParseSeconds(value, o.poll)) return UsageError(plugin, "--poll takes seconds, not \"" + std::string(value) + "\"");
        } else if (takes("--cycles")) {
            // --cycles runs from 1 to 1,000,000,000. 0 is refused because Options uses 0 to mean
            // running until a signal.
            if (!ParseWhole(value, 1000000000UL, whole) || whole == 0)
                return UsageError(plugin, "--cycles takes a number of cycles, not \"" + std::string(value) + "\"");
            o.cycles = static_cast<long>(whole);
        } else if (takes("--rebuild-step")) {
            if (!ParseWhole(value, 50, whole) || whole == 0)
                return UsageError(plugin, "--rebuild-step takes a percentage from 1 to 50, not \"" + std::string(value) + "\"");
            o.compare.rebuildStep = static_cast<int>(whole);
        } else if (takes("--state-dir")) {
            o.stateDir = value;
        } else if (takes("--textfile")) {
            o.textfileDir = value;
        } else if (takes("--program")) {
            o.destinations.program = value;
        } else if (takes("--mail")) {
            if (!PlausibleAddress(value)) return UsageError(plugin, "\"" + std::string(value) + "\" is not a mail address");
            o.destinations.mailTo = value;
        } else if (takes("--sendmail")) {
            o.destinations.sendmail = value;
        } else if (takes("--json-lines")) {
            o.destinations.jsonLines = value;
        } else if (ParseWhole(argv[i], 255, whole)) {
            o.controllers.push_back(static_cast<uint32_t>(whole));
        } else {
            return UsageError(plugin, "unknown argument \"" + arg + "\"" + (arg.rfind("--", 0) == 0 && value == nullptr ? " (or its value is missing)" : ""));
        }
    }
    // Programs run from a daemon whose working directory is not the user's.
    if (!o.destinations.program.empty() && o.destinations.program[0] != '/')
        return UsageError(plugin, "--program takes an absolute path");
    // Indexes the first character, so an empty --sendmail value reads '\0' there and is refused
    // too.
    if (o.destinations.sendmail[0] != '/') return UsageError(plugin, "--sendmail takes an absolute path");
    return 0;
}

}  // namespace monitor
