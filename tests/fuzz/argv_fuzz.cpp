// A whole run of the program from a fuzzed command line against the
// emulated controller in this process: the first line of the input is the
// argument vector (words split at blanks), the rest is what the user types
// at the prompts. Every input starts from the same controller, kept in
// memory only, so a run never depends on the one before it.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "frontend/entry.h"
#include "lib/api/teardown.h"
#include "tests/direct/host_machine.h"
#include "tests/fuzz/fuzz_platform.h"

namespace {

constexpr size_t kMaxArguments = 24;
emu::Emulator* g_emulator = nullptr;

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words{"quillarc"};
    size_t at = 0;
    while (at < line.size() && words.size() < kMaxArguments) {
        const size_t end = line.find(' ', at);
        const size_t stop = end == std::string::npos ? line.size() : end;
        if (stop > at) words.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_emulator = emu::Emulator::FromDefaultTopology().release();
    g_emulator->FixClock(3600);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string console = lineEnd == std::string::npos ? "" : input.substr(lineEnd + 1);
    std::vector<std::string> words = Words(input.substr(0, lineEnd));
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    g_emulator->Reset();
    g_emulator->FixClock(3600);
    directhost::HostMachine machine(*g_emulator, directhost::kUefiDeviceBase);
    fuzzplatform::SetConsoleInput(console.data(), console.size());
    QuillarcMain(static_cast<uint32_t>(words.size()), argv.data());
    QvsLib2Teardown();
    return 0;
}
