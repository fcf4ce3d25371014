// The emulator's topology and state files are the user's own text: whatever
// they hold, reading them ends in a model or in one line naming the fault,
// never a crash, an abort or another exception. A model that was accepted
// must survive being saved and read back, or the next run would lose it.
// The first byte picks the reader: topology text, or a state file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "emu/emu.h"
#include "emu/persist/model_json.h"
#include "emu/persist/state_store.h"

namespace {

std::string g_statePath;
std::string g_defaultDigest;

void CheckOneLine(const emu::TopologyError& e) {
    const std::string what = e.what();
    if (what.empty() || what.find('\n') != std::string::npos) {
        std::fprintf(stderr, "error is not one line: [%s]\n", what.c_str());
        std::abort();
    }
}

void ReadTopology(const std::string& text) {
    emu::Model model;
    try {
        model = emu::ModelFromText(text);
    } catch (const emu::TopologyError& e) {
        CheckOneLine(e);
        return;
    }
    try {
        emu::ModelFromJson(emu::ModelToJson(model));
    } catch (const emu::TopologyError& e) {
        std::fprintf(stderr, "accepted topology does not read back: %s\n", e.what());
        std::abort();
    }
}

void ReadState(const std::string& text) {
    std::FILE* f = std::fopen(g_statePath.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    try {
        emu::StateStore::Validate(g_statePath, g_defaultDigest);
    } catch (const emu::TopologyError& e) {
        CheckOneLine(e);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    g_statePath =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/quillarc-topology-fuzz-" + std::to_string(getpid()) + ".json";
    g_defaultDigest = emu::TopologyDigest(emu::Emulator::FromDefaultTopology()->topology());
    std::atexit([] {
        std::remove(g_statePath.c_str());
        std::remove((g_statePath + ".lock").c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        ReadState(text);
    } else {
        ReadTopology(text);
    }
    return 0;
}
