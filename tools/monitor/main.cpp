// quillarc-monitor: tells administrators, and whole fleets through their
// metrics, when a drive fails, a volume degrades or a rebuild ends.
#include <signal.h>

#include <cstdio>
#include <string>

#include "tools/monitor/check.h"
#include "tools/monitor/destinations.h"
#include "tools/monitor/monitor.h"
#include "tools/monitor/options.h"

namespace {

// Set only by OnStop; main hands it to watch.Run in daemon mode.
volatile bool g_stopping = false;

void OnStop(int) { g_stopping = true; }

void CatchStopSignals() {
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    // SIGTERM, SIGINT and SIGHUP only set the flag, so the daemon loop can end and main can still
    // call Stop.
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGHUP, &stop, nullptr);
    // Ignoring SIGPIPE turns a write to a closed pipe into an error return instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
}

int Fail(const std::string& why) {
    // <3> is the syslog error priority.
    std::fprintf(stderr, "<3>quillarc-monitor: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    monitor::Options options;
    // A nonzero result from ParseOptions ends the run before any controller is touched. A negative
    // result exits with 0, and a positive one is the exit status.
    if (const int status = monitor::ParseOptions(argc, argv, options)) return status < 0 ? 0 : status;
    CatchStopSignals();
    monitor::Monitor watch(options);
    std::string why;
    const bool started = watch.Start(why);
    int status = 0;
    switch (options.mode) {
        case monitor::Mode::Check: {
            // Check mode prints one line and exits with its status even when Start failed, through
            // Unknown(why).
            const monitor::CheckResult result = started ? watch.Check() : monitor::Unknown(why);
            std::printf("%s\n", result.line.c_str());
            status = result.status;
            break;
        }
        case monitor::Mode::Test:
            status = !started ? Fail(why) : watch.SendTest() ? 0 : Fail("no controller watched");
            break;
        case monitor::Mode::Oneshot:
            if (!started) {
                status = Fail(why);
                break;
            }
            watch.LoadRemembered();
            status = watch.FullCycle() ? 0 : 1;
            break;
        case monitor::Mode::Daemon:
            status = started ? watch.Run(g_stopping) : Fail(why);
            break;
    }
    if (started) watch.Stop();
    std::fflush(stdout);
    return status;
}
