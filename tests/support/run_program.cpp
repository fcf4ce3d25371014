#include "tests/support/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

const char* const kBanner = "\nVersion 17.00.00.00 (2018.04.02) \n\n";

namespace {

void ApplyEnv(const std::vector<EnvChange>& env) {
    for (const EnvChange& change : env) {
        if (change.unset) {
            unsetenv(change.name.c_str());
        } else {
            setenv(change.name.c_str(), change.value.c_str(), 1);
        }
    }
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& stdinText,
                         const std::vector<EnvChange>& env, const std::string& workDir) {
    ProgramResult result;
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        return result;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        ApplyEnv(env);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);

    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    int inFd = inPipe[1];
    if (stdinText.empty()) {
        close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    while (outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (outOpen) { fds[n] = {outPipe[0], POLLIN, 0}; outIdx = n++; }
        if (errOpen) { fds[n] = {errPipe[0], POLLIN, 0}; errIdx = n++; }
        if (inFd >= 0) { fds[n] = {inFd, POLLOUT, 0}; inIdx = n++; }
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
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
            if (put < 0 || written == stdinText.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) close(inFd);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProgramResult RunQuillarc(const std::vector<std::string>& args, const std::string& stdinText,
                          const std::vector<EnvChange>& env) {
    std::vector<std::string> argv{QUILLARC_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<EnvChange> fullEnv{{"QUILLARC_DEBUG", "", true}, {"QUILLARC_DEBUG_LEVEL", "", true}};
    fullEnv.insert(fullEnv.end(), env.begin(), env.end());
    return RunProgram(argv, stdinText, fullEnv);
}

}  // namespace testsupport
