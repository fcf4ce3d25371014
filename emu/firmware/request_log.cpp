/*
 * Formats each host request as one log line (the adapter's IOC number, a short description of the
 * function and its key frame fields, and a modelled cost in microseconds) and appends it to a
 * file. StartRequestLog opens or closes the file and stores the latency model, and LogRequest
 * reads both under the same mutex, so restarting the log switches file and model together.
 * LoggedRequest counts nesting per thread so that only the outermost request on a thread is
 * logged. LatencySetting parses the environment setting into a LatencyModel, and ModelledCostUs
 * maps each function to one of its three costs.
 */
#include "emu/firmware/request_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "emu/layouts/message_frames.h"
#include "emu/model/topology_values.h"

namespace emu {

namespace {

// Request frame fields the description reads.
constexpr size_t kConfigActionAt = 0;
constexpr size_t kConfigExtTypeAt = 6;
constexpr size_t kConfigNumberAt = 22;
constexpr size_t kConfigTypeAt = 23;
constexpr size_t kScsiCdbAt = 64;

// Which LatencyModel field a function's requests cost; a function missing from kKinds falls back
// to Config in ModelledCostUs.
enum class CostClass { Config, Drive, Raid };

struct FunctionKind {
    uint8_t function;
    const char* name;
    CostClass cost;
};

// Searched linearly by function code; an unlisted code is described as "function 0xNN" and costed
// as a configuration request.
const FunctionKind kKinds[] = {
    {0x00, "scsi", CostClass::Drive},
    {0x01, "task-management", CostClass::Drive},
    {0x02, "ioc-init", CostClass::Config},
    {0x03, "ioc-facts", CostClass::Config},
    {0x04, "config", CostClass::Config},
    {0x05, "port-facts", CostClass::Config},
    {0x06, "port-enable", CostClass::Config},
    {0x09, "firmware-download", CostClass::Config},
    {0x12, "firmware-upload", CostClass::Config},
    {0x15, "raid-action", CostClass::Raid},  // RaidActionAsks makes some a configuration request
    {0x16, "raid-scsi", CostClass::Drive},
    {0x17, "toolbox", CostClass::Config},
    {0x18, "sep", CostClass::Drive},
    {0x1A, "smp", CostClass::Drive},
    {0x1B, "io-unit-control", CostClass::Config},
    {0x1C, "sata", CostClass::Drive},
};

// Indexed by the config action byte, so the order must match action codes 0 to 6; a larger action
// prints as "action-0xNN".
const char* const kConfigActions[] = {"header", "read", "write", "default", "write-nvram", "read-default",
                                      "read-nvram"};

const FunctionKind* KindOf(const Request& request) {
    const uint8_t function = FunctionOf(request);
    for (const auto& k : kKinds)
        if (k.function == function) return &k;
    return nullptr;
}

// Every value passed here is one byte, so the text fits the 8-byte buffer with its terminator; 18
// gives "0x12".
std::string Hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// The CDB's opcode and, where the opcode has one, what it asks for: the VPD
// page of an INQUIRY, the service action of a 16-byte service command.
std::string DescribeCdb(const Bytes& frame) {
    const uint8_t opcode = Get8(frame, kScsiCdbAt);
    std::string text = Hex(opcode);
    // INQUIRY with the EVPD bit set appends the page code: CDB bytes 12 01 83 give "0x12/0x83".
    if (opcode == 0x12 && (Get8(frame, kScsiCdbAt + 1) & 0x01)) text += "/" + Hex(Get8(frame, kScsiCdbAt + 2));
    // The service action is the low five bits of CDB byte 1: opcode 0x9E with byte 1 = 0x10 gives
    // "0x9E/0x10".
    if (opcode == 0x9E || opcode == 0xA3) text += "/" + Hex(Get8(frame, kScsiCdbAt + 1) & 0x1F);
    return text;
}

struct LogState {
    std::mutex mutex;
    FILE* file = nullptr;
    LatencyModel latency;
};

// Number of LoggedRequest objects alive on this thread.
thread_local int t_nesting = 0;

LogState& State() {
    static LogState* state = new LogState;  // outlives every static that may still issue requests
    return *state;
}

}  // namespace

// Items are comma-separated name=value pairs; a later item overwrites an earlier one of the same
// name, and names not given stay 0, so "drive=150,raid=2000" gives config 0, drive 150, raid 2000.
LatencyModel LatencySetting(const char* text) {
    LatencyModel model;
    if (!text || !*text) return model;
    const std::string all = text;
    for (size_t at = 0;;) {
        size_t end = all.find(',', at);
        // The last item runs to the end of the text; an empty item, such as after a trailing
        // comma, has no name and throws below.
        const std::string item = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t eq = item.find('=');
        const std::string name = item.substr(0, eq);
        uint32_t* slot = name == "config" ? &model.configUs
                         : name == "drive" ? &model.driveUs
                         : name == "raid"  ? &model.raidUs
                                           : nullptr;
        char* stop = nullptr;
        const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
        // strtoul wraps a negative number instead of failing, hence the '-' test; the cap of
        // 60000000 µs (60 s) keeps the cast to uint32_t exact.
        const unsigned long us = std::strtoul(value.c_str(), &stop, 10);
        if (!slot || value.empty() || *stop != '\0' || value[0] == '-' || us > 60000000UL)
            throw TopologyError("QUILLARC_EMU_LATENCY: \"" + item +
                                "\" is not config=, drive= or raid= with microseconds");
        *slot = static_cast<uint32_t>(us);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return model;
}

// For config requests it gives page type, the extended type when the type is 0x0F, page number and
// action name: type 0x0F, extended 0x12, number 0, action 1 give "config 0x0F/0x12.0 read".
std::string DescribeRequest(const Request& request) {
    const FunctionKind* kind = KindOf(request);
    if (!kind) return "function " + Hex(FunctionOf(request));
    std::string text = kind->name;
    switch (kind->function) {
        case 0x04: {
            // Only the low nibble; the upper bits carry page attributes.
            const uint8_t type = Get8(request.frame, kConfigTypeAt) & 0x0F;
            const uint8_t action = Get8(request.frame, kConfigActionAt);
            text += " " + Hex(type);
            if (type == 0x0F) text += "/" + Hex(Get8(request.frame, kConfigExtTypeAt));
            text += "." + std::to_string(Get8(request.frame, kConfigNumberAt)) + " ";
            text += action < sizeof kConfigActions / sizeof *kConfigActions ? kConfigActions[action]
                                                                             : "action-" + Hex(action);
            break;
        }
        case 0x00:
        case 0x16: text += " " + DescribeCdb(request.frame); break;
        // Only the action byte; volume and disk fields are left out.
        case 0x15: text += " " + Hex(Get8(request.frame, layout::raid_action::kAction)); break;
        default: break;
    }
    return text;
}

namespace {

// RAID actions that only ask (the progress indicator, the compatibility
// check) are answered from the IOC's tables like a page; the others write
// metadata to the drives.
bool RaidActionAsks(const Request& request) {
    const uint8_t action = Get8(request.frame, layout::raid_action::kAction);
    return action == 0x01 || action == 0x23;
}

}  // namespace

// RAID actions that only ask are demoted to the configuration cost: action 0x01 costs configUs,
// action 0x02 costs raidUs.
uint32_t ModelledCostUs(const Request& request, const LatencyModel& latency) {
    const FunctionKind* kind = KindOf(request);
    CostClass cost = kind ? kind->cost : CostClass::Config;
    if (cost == CostClass::Raid && RaidActionAsks(request)) cost = CostClass::Config;
    switch (cost) {
        case CostClass::Drive: return latency.driveUs;
        case CostClass::Raid: return latency.raidUs;
        case CostClass::Config: break;
    }
    return latency.configUs;
}

// Any earlier file is closed first, so a second call switches files. If the open fails, logging is
// already off and the throw comes before the latency model is replaced.
void StartRequestLog(const std::string& path, const LatencyModel& latency) {
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    if (!path.empty() && !s.file) throw TopologyError("QUILLARC_EMU_REQUEST_LOG: cannot append to " + path);
    s.latency = latency;
}

// Closes the file and resets every cost to zero.
void StopRequestLog() { StartRequestLog("", LatencyModel{}); }

LoggedRequest::LoggedRequest(const Adapter& adapter, const Request& request) {
    // The post-increment means only the outermost constructor on this thread sees 0 and logs;
    // nested ones only count, and each destructor undoes its count.
    if (t_nesting++ == 0) LogRequest(adapter, request);
}

LoggedRequest::~LoggedRequest() { --t_nesting; }

void LogRequest(const Adapter& adapter, const Request& request) {
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    // With no file open, nothing is formatted.
    if (!s.file) return;
    // One write per line, so lines of processes sharing the file stay whole.
    const std::string line = std::to_string(adapter.iocNumber) + " " + DescribeRequest(request) + " " +
                             std::to_string(ModelledCostUs(request, s.latency)) + "\n";
    std::fwrite(line.data(), 1, line.size(), s.file);
    // Flushing before the lock is released pushes each whole line out of the stdio buffer, so it
    // is not split or held back behind later requests.
    std::fflush(s.file);
}

}  // namespace emu
