#include "tests/support/emu_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace testsupport {

ScratchDir::ScratchDir() {
    char pattern[] = "/tmp/quillarc-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "/tmp";
}

ScratchDir::~ScratchDir() {
    if (path_.rfind("/tmp/quillarc-test-", 0) == 0) {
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

}  // namespace

std::string ProgramUnderTest() {
    const char* direct = DirectProgram();
    if (direct == nullptr) return "linux";
    const std::string path = direct;
    return path.find("uefi") != std::string::npos ? "uefi" : "dos";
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

ProgramResult EmulatedMachine::Run(const std::vector<std::string>& args, const std::string& stdinText,
                                   const std::vector<EnvChange>& env) const {
    std::vector<EnvChange> fullEnv{{"QUILLARC_DEBUG", "", true}, {"QUILLARC_DEBUG_LEVEL", "", true},
                                   {"XDG_STATE_HOME", dir_.path(), false}};
    const char* direct = DirectProgram();
    // The DOS program's host build is started like the Linux program, through
    // the launcher, on the same topology and state files.
    const bool launched = direct == nullptr || ProgramUnderTest() == "dos";
    if (!launched) {
        std::vector<std::string> argv{direct};
        argv.insert(argv.end(), args.begin(), args.end());
        fullEnv.push_back({"QUILLARC_EMU_TOPOLOGY", topologyPath_, topologyPath_.empty()});
        fullEnv.push_back({"QUILLARC_EMU_STATE", dir_.File("state.json"), false});
        fullEnv.insert(fullEnv.end(), env.begin(), env.end());
        return RunProgram(argv, stdinText, fullEnv, dir_.path());
    }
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
    fullEnv.insert(fullEnv.end(), env.begin(), env.end());
    return RunProgram(argv, stdinText, fullEnv, dir_.path());
}

}  // namespace testsupport
