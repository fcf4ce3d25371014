/*
 * Starts a program as a child process from an argument list and an edited copy of this process's
 * environment, and collects its output until one deadline passes. ChangedEnvironment and Pointers
 * build the null-ended arrays that execve needs before the fork, so the child only moves
 * descriptors, changes directory and execs. RunProgram joins three close-on-exec pipes to the
 * child, feeds standard input while it drains output and error, and then reaps the process,
 * killing it with SIGKILL once the deadline has passed. RunQuillarc puts the built binary in front
 * of the arguments and removes two debug variables before the caller's changes.
 */
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace testsupport {

const char* const kBanner = "\nVersion 17.00.00.00 (2018.04.02) \n\n";

namespace {

// This process's environment with the changes made, as "NAME=value" texts.
std::vector<std::string> ChangedEnvironment(const std::vector<EnvChange>& env) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        // Any change that names this variable drops the inherited entry, whether the change sets
        // the variable or unsets it.
        for (const EnvChange& change : env) changed = changed || change.name == name;
        if (!changed) result.push_back(text);
    }
    // Changes are appended in the order given. An unset adds nothing, and two settings of one name
    // both appear.
    for (const EnvChange& change : env) {
        if (!change.unset) result.push_back(change.name + "=" + change.value);
    }
    return result;
}

// The pointers alias the strings in texts, so texts must outlive the result and stay unchanged.
// The trailing null ends the array, as execve expects.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string CommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) {
        if (!line.empty()) line += ' ';
        // An argument made only of these characters is printed bare. Any other argument, an empty
        // one included, is wrapped in single quotes, so exec >&- 2>&-; sleep 30 prints as 'exec
        // >&- 2>&-; sleep 30'.
        const bool plain = !a.empty() && a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_-+=/.,:@%") == std::string::npos;
        line += plain ? a : "'" + a + "'";
    }
    return line;
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<EnvChange>& env,
                   const std::string& workDir, int in, int out, int err) {
    const std::vector<std::string> environment = ChangedEnvironment(env);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);
    // An empty workDir leaves dir null, so the child keeps the parent's working directory.
    const char* dir = workDir.empty() ? nullptr : workDir.c_str();

    // Only async-signal-safe calls from here to exec.
    const pid_t pid = fork();
    if (pid == 0) {
        // dup2 clears close-on-exec on the copies, so 0, 1 and 2 stay open across execve while the
        // pipe ends, made with O_CLOEXEC, close. Status 126 marks a setup failure, and 127 below
        // marks a failed execve, for example when the path does not exist.
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (dir != nullptr && chdir(dir) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& stdinText,
                         const std::vector<EnvChange>& env, const std::string& workDir, int timeoutSeconds) {
    ProgramResult result;
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        return result;
    }
    const pid_t pid = StartProgram(argv, env, workDir, inPipe[0], outPipe[1], errPipe[1]);
    // The parent closes the child's ends, so its reads see end-of-file once the child and anything
    // that inherited those ends have closed them.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        ADD_FAILURE() << "cannot start " << CommandLine(argv) << ": " << std::strerror(errno);
        return result;
    }

    // A write to a child that stopped reading then fails with EPIPE instead of killing the test
    // process. The setting stays in force for the rest of the process.
    signal(SIGPIPE, SIG_IGN);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // Sets timedOut, which later switches waitpid from polling to blocking, so the killed process
    // is still reaped.
    auto giveUp = [&] {
        kill(pid, SIGKILL);
        result.timedOut = true;
        ADD_FAILURE() << "killed after " << timeoutSeconds << " s without an end: " << CommandLine(argv);
    };
    size_t written = 0;
    int inFd = inPipe[1];
    // Empty input closes the write end at once, so the child reads end-of-file right away instead
    // of waiting.
    if (stdinText.empty()) {
        close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    // The loop ends when both output pipes have reached end-of-file or an error, or when the
    // deadline passes. Input that is still unwritten is closed after the loop.
    while (outOpen || errOpen) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            giveUp();
            break;
        }
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (outOpen) { fds[n] = {outPipe[0], POLLIN, 0}; outIdx = n++; }
        if (errOpen) { fds[n] = {errPipe[0], POLLIN, 0}; errIdx = n++; }
        if (inFd >= 0) { fds[n] = {inFd, POLLOUT, 0}; inIdx = n++; }
        // An interrupted poll restarts with the shorter remaining time. Any other poll error
        // leaves the loop without killing the child.
        if (poll(fds, n, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // revents can report POLLHUP as well as POLLIN, so a pipe closed by the child is read too,
        // and its zero-byte read marks it closed. A read error other than EINTR also marks it
        // closed.
        auto drain = [&](int idx, int fd, std::string& into, bool& open) {
            if (idx < 0 || fds[idx].revents == 0) return;
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0) {
                into.append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                open = false;
            }
        };
        drain(outIdx, outPipe[0], result.out, outOpen);
        drain(errIdx, errPipe[0], result.err, errOpen);
        if (inIdx >= 0 && fds[inIdx].revents != 0) {
            const ssize_t put = write(inFd, stdinText.data() + written, stdinText.size() - written);
            if (put > 0) written += static_cast<size_t>(put);
            // A short write leaves the rest for a later POLLOUT, starting at offset written. A
            // failed write, such as EPIPE after the child closed its input, drops the remaining
            // text.
            if (put < 0 || written == stdinText.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) close(inFd);
    close(outPipe[0]);
    close(errPipe[0]);
    // A program may close its output and still not end.
    int status = 0;
    for (;;) {
        // Until the kill, WNOHANG lets the loop poll every 2 ms and call giveUp at the deadline.
        // This catches a child that closed its output but keeps running.
        const pid_t ended = waitpid(pid, &status, result.timedOut ? 0 : WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) break;
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            giveUp();
        } else if (ended == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A process ended by a signal, the SIGKILL above included, reports -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProgramResult RunQuillarc(const std::vector<std::string>& args, const std::string& stdinText,
                          const std::vector<EnvChange>& env) {
    std::vector<std::string> argv{QUILLARC_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    // These two unsets come first. A caller's change naming either variable is appended later and
    // so still sets it in the child.
    std::vector<EnvChange> fullEnv{{"QUILLARC_DEBUG", "", true}, {"QUILLARC_DEBUG_LEVEL", "", true}};
    fullEnv.insert(fullEnv.end(), env.begin(), env.end());
    return RunProgram(argv, stdinText, fullEnv);
}

}  // namespace testsupport
