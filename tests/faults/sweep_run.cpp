#include "tests/faults/sweep_run.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "emu/emu.h"
#include "emu/persist/model_json.h"
#include "tests/support/emu_run.h"

namespace sweep {

using nlohmann::json;
using testsupport::EnvChange;

const char* BuildName(Build b) {
    switch (b) {
    case Build::Linux: return "linux";
    case Build::Uefi: return "uefi";
    case Build::Dos: return "dos";
    }
    return "?";
}

std::string ProgramOf(Build b) {
    std::string path;
    switch (b) {
    case Build::Linux: path = QUILLARC_BIN; break;
    case Build::Uefi: path = QUILLARC_SWEEP_UEFI_BIN; break;
    case Build::Dos: path = QUILLARC_SWEEP_DOS_BIN; break;
    }
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 ? path : "";
}

const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
        {Kind::Refused, "refused", R"("iocStatus": "0x0004")", false, false},
        {Kind::NoReply, "no-reply", R"("noReply": true)", false, false},
        {Kind::CutBeforeStatus, "cut-before-status", R"("iocStatus": "0x0004", "truncateReply": 8)", false, false},
        {Kind::CutHalfway, "cut-halfway", R"("halfReply": true)", false, false},
        {Kind::Late, "late", R"("lateReply": 0)", false, true},
        {Kind::HostView, "host-view", "", true, false},
    };
    return kinds;
}

const KindInfo& InfoOf(Kind k) {
    for (const KindInfo& i : Kinds())
        if (i.kind == k) return i;
    return Kinds().front();
}

bool KindApplies(Kind k, Build b) {
    const KindInfo& i = InfoOf(k);
    if (i.linuxOnly && b != Build::Linux) return false;
    if (i.directOnly && b == Build::Linux) return false;
    return true;
}

std::string TopologyText(Topology t) {
    if (t == Topology::Default) return emu::Emulator::DefaultTopologyText();
    return testsupport::ReadFile(std::string(QUILLARC_SOURCE_DIR) + "/docs/examples/os_view.json");
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A request log line starts with the IOC number of the adapter that took it.
std::string IocOf(const std::string& logLine) { return logLine.substr(0, logLine.find(' ')); }

// Numbers in a topology may be written as strings ("0x1"); an adapter
// without its own number takes its place in the list.
long long IocNumberOf(const json& adapter, size_t index) {
    if (!adapter.contains("iocNumber")) return static_cast<long long>(index);
    const json& n = adapter["iocNumber"];
    return n.is_string() ? std::strtoll(n.get<std::string>().c_str(), nullptr, 0) : n.get<long long>();
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string WithFaultAt(const std::string& topology, const std::vector<std::string>& requests, size_t point,
                        const std::string& effect) {
    const std::string ioc = IocOf(requests.at(point));
    size_t before = 0;
    for (size_t i = 0; i < point; ++i) before += IocOf(requests[i]) == ioc;
    json doc = json::parse(topology);
    json& adapters = doc["adapters"];
    for (size_t i = 0; i < adapters.size(); ++i) {
        json& a = adapters[i];
        if (std::to_string(IocNumberOf(a, i)) != ioc) continue;
        json rule = json::parse("{" + effect + "}");
        rule["skip"] = before;
        rule["count"] = 1;
        if (!a.contains("faults")) a["faults"] = json::array();
        a["faults"].push_back(rule);
        return doc.dump();
    }
    return "";  // no such adapter: the caller reports it
}

std::string NormalisedState(const std::string& topologyFile, const std::string& stateFile) {
    try {
        auto emulator = emu::Emulator::FromTopologyFile(topologyFile);
        if (Exists(stateFile)) emulator->UseStateFile(stateFile);
        json doc = emu::ModelToJson(emulator->Snapshot());
        for (json& a : doc["adapters"]) {
            a.erase("faults");
            a.erase("resetTime");
        }
        return doc.dump(1);
    } catch (const std::exception& e) {
        return std::string("(state not readable: ") + e.what() + ")";
    }
}

std::string StartState(const std::string& topology) {
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir.File("topology.json"), topology);
    return NormalisedState(dir.File("topology.json"), dir.File("none.json"));
}

RunResult RunLine(const Line& line, const std::string& topology, const std::vector<EnvChange>& env) {
    testsupport::EmulatedMachine machine(topology);
    const std::string requestLog = machine.dir().File("requests.log");
    const std::string hostViewLog = machine.dir().File("host-view.log");
    std::vector<EnvChange> all{{"QUILLARC_EMU_TIME_SCALE", "0.01"},
                               {"QUILLARC_EMU_CLOCK", "100"},
                               {"QUILLARC_EMU_REQUEST_LOG", requestLog},
                               {"QUILLARC_EMU_HOST_VIEW_LOG", hostViewLog}};
    all.insert(all.end(), env.begin(), env.end());
    const auto start = std::chrono::steady_clock::now();
    const testsupport::ProgramResult r = machine.Run(line.args, line.input, all, kRunBoundSeconds);
    RunResult result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.exitStatus = r.exitStatus;
    result.timedOut = r.timedOut;
    result.out = r.out;
    result.err = r.err;
    result.state = NormalisedState(machine.dir().File("topology.json"), machine.dir().File("state.json"));
    result.requests = Lines(testsupport::ReadFile(requestLog));
    result.hostView = Lines(testsupport::ReadFile(hostViewLog));
    return result;
}

}  // namespace sweep
