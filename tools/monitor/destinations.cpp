/*
 * Delivers each event to every configured destination in turn: standard error, a JSON-lines file,
 * a program and mail. The program and mail share Run, which forks and execs without a shell, can
 * write standard input through a pipe, and then hands the child to Reap, which kills it after
 * kProgramSeconds. A failing destination yields only a Warn line, and delivery goes on.
 */
#include "tools/monitor/destinations.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/monitor/event_json.h"

extern char** environ;

namespace monitor {

namespace {

// A program that never ends must not stop the monitor.
constexpr int kProgramSeconds = 60;

// Inherited QUILLARC_ variables (the 9 characters compared) are dropped so none can pass for an
// event field. Optional fields are set only when present, so a program tests whether a variable
// exists.
std::vector<std::string> EventEnvironment(const Event& e) {
    std::vector<std::string> env;
    for (char** v = environ; *v != nullptr; ++v)
        if (std::strncmp(*v, "QUILLARC_", 9) != 0) env.emplace_back(*v);
    env.push_back("QUILLARC_EVENT=" + e.name);
    env.push_back(std::string("QUILLARC_SEVERITY=") + SeverityWord(e.severity));
    env.push_back("QUILLARC_CONTROLLER=" + std::to_string(e.controller));
    if (!e.pciAddress.empty()) env.push_back("QUILLARC_PCI_ADDRESS=" + e.pciAddress);
    if (e.volumeId != 0) env.push_back("QUILLARC_VOLUME_ID=" + std::to_string(e.volumeId));
    if (!e.volumeName.empty()) env.push_back("QUILLARC_VOLUME_NAME=" + e.volumeName);
    if (!e.drive.empty()) env.push_back("QUILLARC_DRIVE=" + e.drive);
    if (!e.serial.empty()) env.push_back("QUILLARC_SERIAL=" + e.serial);
    if (!e.osDevice.empty()) env.push_back("QUILLARC_OS_DEVICE=" + e.osDevice);
    env.push_back("QUILLARC_MESSAGE=" + e.message);
    env.push_back("QUILLARC_TIME=" + TimeText(e.time));
    return env;
}

// Builds the execve array of pointers into texts, ended by nullptr. The texts must outlive it
// unchanged, which Run ensures by owning its vectors until the child is reaped.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(&t[0]);
    p.push_back(nullptr);
    return p;
}

// Waits for the child, killing it once it has had its time; its exit status,
// or -1 when it was killed or could not be waited for.
int Reap(pid_t child, const std::string& what) {
    int status = 0;
    // 600 rounds of 100 ms make the 60 seconds. With WNOHANG, waitpid returns 0 while the child
    // runs, and an interrupted wait is retried next round. A child ended by a signal also gives
    // -1.
    for (int tenth = 0; tenth < kProgramSeconds * 10; ++tenth) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR) return -1;
        usleep(100000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    Warn(what + " did not end within " + std::to_string(kProgramSeconds) + " seconds and was killed");
    return -1;
}

// Runs argv[0] with the environment; input (if any) on its standard input.
int Run(std::vector<std::string> argv, std::vector<std::string> env, const std::string* input) {
    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends out of the executed program. dup2 clears the flag on the copy,
    // so the read end survives only as standard input.
    if (input != nullptr && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> vars = Pointers(env);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (input != nullptr) dup2(pipeFds[0], STDIN_FILENO);
        // Output goes to /dev/null, but standard error stays shared, so a program's complaints
        // land beside the monitor's warnings.
        const int devNull = open("/dev/null", O_RDWR);
        if (input == nullptr && devNull >= 0) dup2(devNull, STDIN_FILENO);
        if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
        execve(args[0], args.data(), vars.data());
        // Reached only when execve failed; the caller sees exit status 127 and warns.
        _exit(127);
    }
    if (input != nullptr) {
        close(pipeFds[0]);
        size_t done = 0;
        // With SIGPIPE ignored, write fails instead of killing the monitor if the child exits
        // without reading. Closing the write end afterwards gives the child end of file.
        signal(SIGPIPE, SIG_IGN);
        while (done < input->size()) {
            const ssize_t n = write(pipeFds[1], input->data() + done, input->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(pipeFds[1]);
    }
    return Reap(child, argv[0]);
}

void RunProgram(const std::string& program, const Event& e) {
    const int status = Run({program, e.name, std::to_string(e.controller), EventObject(e)}, EventEnvironment(e), nullptr);
    if (status != 0) Warn(program + " for " + e.name + " ended with status " + std::to_string(status));
}

std::string Hostname() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "this host";
    return name;
}

void Mail(const Destinations& to, const Event& e) {
    // The static flag limits this warning to once per process, not once per event.
    if (access(to.sendmail.c_str(), X_OK) != 0) {
        static bool told = false;
        if (!told) Warn("no mail program at " + to.sendmail + "; events are not mailed");
        told = true;
        return;
    }
    const std::string text = "To: " + to.mailTo + "\nSubject: quillarc-monitor " + e.name + " on " + Hostname() +
                             " controller " + std::to_string(e.controller) + "\n\n" +
                             "This is an automatically generated mail message from quillarc-monitor running on " +
                             Hostname() + ".\n\n" + EventLine(e) + "\n\nSeverity: " + SeverityWord(e.severity) +
                             "\nTime: " + TimeText(e.time) + "\n";
    std::vector<std::string> env;
    for (char** v = environ; *v != nullptr; ++v) env.emplace_back(*v);
    // -t takes the recipient from the To header, and -oi keeps a line holding a lone dot from
    // ending the message.
    const int status = Run({to.sendmail, "-t", "-oi"}, env, &text);
    if (status != 0) Warn(to.sendmail + " did not take the mail for " + e.name);
}

void AppendLine(const std::string& path, const std::string& line) {
    // The file is opened for each line, so a file moved away is created anew at the next event.
    // O_APPEND puts each line at the end.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Warn("cannot open " + path + ": " + std::strerror(errno));
        return;
    }
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        Warn("cannot write " + path + ": " + std::strerror(errno));
    close(fd);
}

}  // namespace

void Warn(const std::string& text) { std::fprintf(stderr, "<4>quillarc-monitor: %s\n", text.c_str()); }

bool PlausibleAddress(const std::string& a) {
    // A local name ("root") is as good as a full address; what matters is
    // that it stays one recipient on one header line.
    if (a.empty() || a[0] == '-') return false;
    // Bytes up to and including space, DEL, comma and angle brackets are refused, since each could
    // break the header line or add a recipient.
    for (char ch : a)
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F || ch == ',' || ch == '<' || ch == '>') return false;
    return true;
}

void Deliver(const Destinations& to, const std::vector<Event>& events) {
    for (const Event& e : events) {
        if (to.standardError) std::fprintf(stderr, "<%d>%s\n", SyslogPriority(e.severity), EventLine(e).c_str());
        if (!to.jsonLines.empty()) AppendLine(to.jsonLines, EventJson(e));
        if (!to.program.empty()) RunProgram(to.program, e);
        if (!to.mailTo.empty()) Mail(to, e);
    }
    std::fflush(stderr);
}

}  // namespace monitor
