/*
 * Runs one command line of a chosen build against an emulated machine and prepares the topologies
 * that put a fault into such a run. RunLine sets the emulator's clock and log files, runs the
 * program, then gathers its output, exit status, normalised end state, request log and host-view
 * log. WithFaultAt takes a request log from an earlier RunLine and a point in it, and adds to the
 * matching adapter one fault rule that hits only that request, using the effect text of a kind
 * from Kinds. NormalisedState strips fault rules and reset times, so a faulted run's state can be
 * compared with a fault-free run's or with StartState.
 */
#include "tests/faults/sweep_run.h"

#include <sys/stat.h>

#include <algorithm>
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

// Empty when the build's path is not configured or no file exists there, so a caller can tell the
// build is not available.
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

// Each effect is a list of JSON members without braces; WithFaultAt wraps it in braces.
// Host-view's effect is empty and gives "{}".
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

// A kind missing from the table falls back to the first entry, refused.
const KindInfo& InfoOf(Kind k) {
    for (const KindInfo& i : Kinds())
        if (i.kind == k) return i;
    return Kinds().front();
}

// The two flags shut a kind out in opposite directions: one limits it to the Linux build, the
// other keeps it away from the Linux build.
bool KindApplies(Kind k, Build b) {
    const KindInfo& i = InfoOf(k);
    if (i.linuxOnly && b != Build::Linux) return false;
    if (i.directOnly && b == Build::Linux) return false;
    return true;
}

// Any topology other than Default is the host-view example document read from the source tree.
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
    // With no "iocNumber", the adapter's position in the list stands in, so the second adapter is
    // IOC 1.
    if (!adapter.contains("iocNumber")) return static_cast<long long>(index);
    const json& n = adapter["iocNumber"];
    // Base 0 lets "0x1" and "1" both give 1; a string that is not a number gives 0.
    return n.is_string() ? std::strtoll(n.get<std::string>().c_str(), nullptr, 0) : n.get<long long>();
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

int Number(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 0)); }

// The emulator's request-log names of the functions.
const std::pair<const char*, int> kFunctions[] = {
    {"scsi", 0x00},          {"task-management", 0x01}, {"ioc-init", 0x02},      {"ioc-facts", 0x03},
    {"config", 0x04},        {"port-facts", 0x05},      {"port-enable", 0x06},   {"firmware-download", 0x09},
    {"firmware-upload", 0x12}, {"raid-action", 0x15},   {"raid-scsi", 0x16},     {"toolbox", 0x17},
    {"sep", 0x18},           {"smp", 0x1A},             {"io-unit-control", 0x1B}, {"sata", 0x1C},
};
const char* const kConfigActions[] = {"header", "read", "write", "default", "write-nvram", "read-default", "read-nvram"};

}  // namespace

// Drops the IOC number (first word) and the last word. For SCSI requests only the part before '/'
// of the second word is kept, so "0 scsi 0x28/… z" gives "scsi 0x28". A line of fewer than three
// words is returned whole.
std::string Signature(const std::string& logLine) {
    const std::vector<std::string> w = Words(logLine);
    if (w.size() < 3) return logLine;
    std::string kind = w[1];
    if (kind == "scsi" || kind == "raid-scsi") return kind + " " + w[2].substr(0, w[2].find('/'));
    std::string signature;
    for (size_t i = 1; i + 1 < w.size(); ++i) signature += (i > 1 ? " " : "") + w[i];
    return signature;
}

std::string WithFaultAt(const std::string& topology, const std::vector<std::string>& requests, size_t point,
                        const std::string& effect) {
    const std::string ioc = IocOf(requests.at(point));
    const std::string signature = Signature(requests[point]);
    size_t before = 0;
    // Each bool adds 0 or 1. If the point is the third "config 0x01.1 read" on its IOC, before is
    // 2, and skip 2 with count 1 faults exactly that request.
    for (size_t i = 0; i < point; ++i) before += IocOf(requests[i]) == ioc && Signature(requests[i]) == signature;
    // The rule matches only requests of the same signature, so that it
    // counts (and saves its counter in the state) as seldom as it can.
    json rule = json::parse("{" + effect + "}");
    const std::vector<std::string> w = Words(requests[point]);
    int function = -1;
    for (const auto& [name, code] : kFunctions)
        if (w[1] == name) function = code;
    // A function without a log name is written "function 0xNN" and takes its code from the number.
    if (w[1] == "function" && w.size() > 2) function = Number(w[2]);
    if (function >= 0) rule["function"] = function;
    if (w[1] == "config" && w.size() > 3) {
        // 0xTT[/0xEE].N action
        const std::string& page = w[2];
        // Example: for "0x0F/0x12.1", slash is 4 and dot is 9, so pageType is 0x0F, extPageType is
        // substr(5, 4) = "0x12", and pageNumber is 1.
        const size_t slash = page.find('/'), dot = page.find('.');
        rule["pageType"] = Number(page.substr(0, std::min(slash, dot)));
        if (slash != std::string::npos) rule["extPageType"] = Number(page.substr(slash + 1, dot - slash - 1));
        rule["pageNumber"] = Number(page.substr(dot + 1));
        // "action-5" gives 5. A name from kConfigActions gives its index, "read" being 1. Anything
        // else gives -1.
        int action = w[3].rfind("action-", 0) == 0 ? Number(w[3].substr(7)) : -1;
        for (int a = 0; a < 7; ++a)
            if (w[3] == kConfigActions[a]) action = a;
        rule["action"] = action;
    } else if ((w[1] == "scsi" || w[1] == "raid-scsi") && w.size() > 3) {
        rule["cdbOpcode"] = Number(w[2].substr(0, w[2].find('/')));
    } else if (w[1] == "raid-action" && w.size() > 3) {
        rule["action"] = Number(w[2]);
    }
    rule["skip"] = before;
    rule["count"] = 1;
    json doc = json::parse(topology);
    json& adapters = doc["adapters"];
    // The adapter is found by comparing its number, written in decimal, with the log line's first
    // word.
    for (size_t i = 0; i < adapters.size(); ++i) {
        json& a = adapters[i];
        if (std::to_string(IocNumberOf(a, i)) != ioc) continue;
        if (!a.contains("faults")) a["faults"] = json::array();
        a["faults"].push_back(rule);
        return doc.dump();
    }
    return "";  // no such adapter: the caller reports it
}

// A file that cannot be read or parsed becomes a message string, so a comparison of states shows
// it and does not throw.
std::string NormalisedState(const std::string& topologyFile, const std::string& stateFile) {
    try {
        // The model as the emulator reads it, taken from the state file
        // without its check that the file belongs to this topology: the
        // 32-bit DOS host's stamp on a topology with fault rules is not the
        // one this process computes.
        json doc = Exists(stateFile)
                       ? emu::ModelToJson(emu::ModelFromJson(json::parse(testsupport::ReadFile(stateFile)).at("model")))
                       : emu::ModelToJson(emu::ModelFromText(testsupport::ReadFile(topologyFile)));
        // Fault rules and reset times belong to the run's setup, not to the machine. Without
        // erasing them a faulted run's state would never equal the fault-free run's.
        for (json& a : doc["adapters"]) {
            a.erase("faults");
            a.erase("resetTime");
        }
        return doc.dump(1);
    } catch (const std::exception& e) {
        return std::string("(state not readable: ") + e.what() + ")";
    }
}

// none.json never exists in the fresh scratch directory, so the model is built from the topology
// text alone.
std::string StartState(const std::string& topology) {
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir.File("topology.json"), topology);
    return NormalisedState(dir.File("topology.json"), dir.File("none.json"));
}

RunResult RunLine(const Line& line, const std::string& topology, const std::vector<EnvChange>& env) {
    testsupport::EmulatedMachine machine(topology);
    const std::string requestLog = machine.dir().File("requests.log");
    const std::string hostViewLog = machine.dir().File("host-view.log");
    // The caller's changes come after these four defaults in the list passed to the run.
    std::vector<EnvChange> all{{"QUILLARC_EMU_TIME_SCALE", "0.01"},
                               {"QUILLARC_EMU_CLOCK", "100"},
                               {"QUILLARC_EMU_REQUEST_LOG", requestLog},
                               {"QUILLARC_EMU_HOST_VIEW_LOG", hostViewLog}};
    all.insert(all.end(), env.begin(), env.end());
    // The clock starts after the machine is set up, so seconds counts only the program's run.
    const auto start = std::chrono::steady_clock::now();
    const testsupport::ProgramResult r = machine.Run(line.args, line.input, all, kRunBoundSeconds);
    RunResult result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.exitStatus = r.exitStatus;
    result.timedOut = r.timedOut;
    result.out = r.out;
    result.err = r.err;
    // Read after the run from the machine's directory; without a state.json it falls back to the
    // topology's model.
    result.state = NormalisedState(machine.dir().File("topology.json"), machine.dir().File("state.json"));
    result.requests = Lines(testsupport::ReadFile(requestLog));
    result.hostView = Lines(testsupport::ReadFile(hostViewLog));
    return result;
}

}  // namespace sweep
