#include "tests/support/emu_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace testsupport {

ScratchDir::ScratchDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base == '/' ? base : "/tmp") + "/quillarc-test-XXXXXX";
    const char* made = mkdtemp(&pattern[0]);
    path_ = made != nullptr ? made : "/tmp";
}

ScratchDir::~ScratchDir() {
    if (path_.find("/quillarc-test-") != std::string::npos && path_.find('\'') == std::string::npos) {
        const std::string command = "rm -rf '" + path_ + "'";
        if (system(command.c_str()) != 0) {
        }
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

EmulatedMachine::EmulatedMachine(const std::string& topologyJson) {
    // Collects every machine the suites run on, for the capture round trip
    // (tests/e2e/capture) to go through them all.
    if (const char* collect = getenv("QUILLARC_E2E_TOPOLOGY_DIR"); collect != nullptr && *collect != '\0') {
        WriteFile(std::string(collect) + "/" + std::to_string(std::hash<std::string>{}(topologyJson)) + ".json",
                  topologyJson);
    }
    if (!topologyJson.empty()) {
        topologyPath_ = dir_.File("topology.json");
        WriteFile(topologyPath_, topologyJson);
    }
}

namespace {

// The end-to-end suites run the Linux program through the launcher; with
// QUILLARC_E2E_DIRECT naming a direct program's host build (UEFI or DOS
// core over the message-unit transport), the same cases run through that
// program instead, on the same emulated machine.
const char* DirectProgram() {
    const char* program = getenv("QUILLARC_E2E_DIRECT");
    return program != nullptr && *program != '\0' ? program : nullptr;
}

// The UEFI program tells the user when it takes each controller from its
// own firmware driver and when it hands it back (uefi_platform_tests check
// those lines); the suites' texts are the other programs'.
std::string WithoutDriverHandover(std::string out) {
    for (const std::string line : {"\nDisconnecting the EFI Driver.\n",
                                   "\n\nQUILLARC: Reconnecting the EFI Driver. Please wait...\n"}) {
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at)) out.erase(at, line.size());
    }
    return out;
}

// The UEFI program echoes the answer to each question itself (the
// firmware's console does not) and ends it with a line end, also when no
// answer came; the suites' texts are those of a program whose terminal
// echoes. Each question takes one line of the input.
std::string WithoutAnswerEcho(std::string out, const std::string& input) {
    const std::string question = "(YES/NO)? ";
    size_t line = 0;
    for (size_t at = out.find(question); at != std::string::npos; at = out.find(question, at)) {
        at += question.size();
        std::string answer;
        if (line < input.size()) {
            const size_t end = input.find('\n', line);
            const std::string typed = input.substr(line, end == std::string::npos ? std::string::npos : end - line);
            for (char c : typed) {
                if (static_cast<unsigned char>(c) > 31 && c != '\r') answer += c;
            }
            line = end == std::string::npos ? input.size() : end + 1;
        }
        answer += "\n";
        if (out.compare(at, answer.size(), answer) == 0) out.erase(at, answer.size());
    }
    return out;
}

}  // namespace

std::string ProgramUnderTest() {
    const char* direct = DirectProgram();
    if (direct == nullptr) return "linux";
    // The program's own name: the folders above it may say anything.
    const std::string path = direct;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return name.find("uefi") != std::string::npos ? "uefi" : "dos";
}

std::string ForProgram(const std::string& linuxText, const std::vector<ProgramText>& others) {
    const std::string program = ProgramUnderTest();
    if (program == "linux") return linuxText;
    for (const ProgramText& other : others) {
        if (program == other.program) return other.text;
    }
    for (const ProgramText& other : others) {
        if (std::string(other.program) == "direct") return other.text;
    }
    return linuxText;
}

std::string PercentComplete(const std::string& linuxText) {
    if (ProgramUnderTest() != "uefi") return linuxText;
    const int whole = atoi(linuxText.c_str());
    char text[16];
    snprintf(text, sizeof text, "%2d%%", whole);
    return text;
}

std::string FileText(const std::string& linuxText) {
    if (ProgramUnderTest() != "uefi") return linuxText;
    std::string text;
    for (char c : linuxText) {
        if (c == '\n') text += "\r\n";
        else if (c == '\t') text += "     ";
        else text += c;
    }
    return text;
}

FullDiskFile FileOnAFullDisk() {
    if (ProgramUnderTest() == "uefi") return {"full.log", {{"QUILLARC_EMU_UEFI_VOLUME_FREE", "0"}}};
    return {"/dev/full", {}};
}

std::vector<EnvChange> EmulatedMachine::RunEnv(const std::vector<EnvChange>& env) const {
    std::vector<EnvChange> fullEnv{{"QUILLARC_DEBUG", "", true}, {"QUILLARC_DEBUG_LEVEL", "", true},
                                   {"XDG_STATE_HOME", dir_.path(), false}};
    fullEnv.insert(fullEnv.end(), env.begin(), env.end());
    return fullEnv;
}

std::vector<std::string> EmulatedMachine::LauncherArgv(const std::vector<std::string>& args) const {
    const char* direct = DirectProgram();
    // The UEFI and DOS programs' host builds are started like the Linux
    // program, through the launcher, on the same topology and state files.
    std::vector<std::string> argv{QUILLARC_EMU_BIN};
    if (!topologyPath_.empty()) {
        argv.push_back("--topology");
        argv.push_back(topologyPath_);
    }
    argv.push_back("--state");
    argv.push_back(dir_.File("state.json"));
    argv.push_back("--");
    argv.push_back(direct != nullptr ? direct : QUILLARC_BIN);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

ProgramResult EmulatedMachine::Run(const std::vector<std::string>& args, const std::string& stdinText,
                                   const std::vector<EnvChange>& env, int timeoutSeconds) const {
    ProgramResult result = RunProgram(LauncherArgv(args), stdinText, RunEnv(env), dir_.path(), timeoutSeconds);
    if (DirectProgram() != nullptr) result.out = WithoutAnswerEcho(WithoutDriverHandover(result.out), stdinText);
    return result;
}

pid_t EmulatedMachine::Start(const std::vector<std::string>& args, const std::vector<EnvChange>& env,
                             int out) const {
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int err = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid =
        in >= 0 && err >= 0 ? StartProgram(LauncherArgv(args), RunEnv(env), dir_.path(), in, out, err) : -1;
    if (in >= 0) close(in);
    if (err >= 0) close(err);
    return pid;
}

}  // namespace testsupport
