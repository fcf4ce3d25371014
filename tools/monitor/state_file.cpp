/*
 * Saves and restores the monitor's Remembered state as one JSON object tagged with a format name
 * and version. The object holds each known controller, with its volumes and drives, and the events
 * not yet delivered. Writing goes through ReplaceFile: a synced temporary file renamed over the
 * old one. Reading goes through Parse, which either fills the whole state or leaves it empty.
 * LoadState sets an unusable file aside and carries on, while PeekState only reads and never
 * renames or writes.
 */
#include "tools/monitor/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/monitor/event_json.h"

namespace monitor {

namespace {

using nlohmann::json;

// A file whose format or version differs is taken as not the monitor's, like any other file that
// will not parse.
constexpr const char* kFormat = "quillarc-monitor state";
constexpr int kVersion = 1;

std::string StatePath(const std::string& dir) { return dir + "/state.json"; }

// The host address is not written because it is read again every cycle. A restored drive or volume
// therefore has the default 0xFFFFFFFF bus and target.
json ToJson(const DriveView& d) {
    return {{"enclosure", d.enclosure}, {"bay", d.bay}, {"serial", d.serial}, {"state", d.state},
            {"volume", d.volume}, {"phys_disk", d.physDisk}};
}

json ToJson(const VolumeView& v) {
    return {{"id", v.id},           {"wwid", v.wwid},         {"name", v.name},
            {"state", v.state},     {"health", v.health},     {"inactive", v.inactive},
            {"operation", v.operation}, {"progress", v.progress}, {"ratio", v.ratio},
            {"members", v.members}, {"members_online", v.membersOnline}};
}

// Reach is stored as its word. ReachFromWord reads it back, and an unknown word makes the whole
// file unusable.
json ToJson(const ControllerView& c) {
    json volumes = json::array();
    for (const VolumeView& v : c.volumes) volumes.push_back(ToJson(v));
    json drives = json::array();
    for (const DriveView& d : c.drives) drives.push_back(ToJson(d));
    return {{"index", c.index},
            {"pci_address", c.pciAddress},
            {"reach", ReachWord(c.reach)},
            {"fault_code", c.faultCode},
            {"hot_spares", c.hotSpares},
            {"spares_expected", c.sparesExpected},
            {"spares_missing_reported", c.sparesMissingReported},
            {"last_event_context", c.lastEventContext},
            {"any_event_seen", c.anyEventSeen},
            {"volumes", volumes},
            {"drives", drives}};
}

// Throws (nlohmann's type and range errors) on anything that is not the
// monitor's own record.
DriveView DriveFrom(const json& j) {
    DriveView d;
    d.enclosure = j.at("enclosure").get<uint16_t>();
    d.bay = j.at("bay").get<uint16_t>();
    d.serial = j.at("serial").get<std::string>();
    d.state = j.at("state").get<std::string>();
    d.volume = j.at("volume").get<uint16_t>();
    d.physDisk = j.at("phys_disk").get<int>();
    return d;
}

VolumeView VolumeFrom(const json& j) {
    VolumeView v;
    v.id = j.at("id").get<uint16_t>();
    v.wwid = j.at("wwid").get<uint64_t>();
    v.name = j.at("name").get<std::string>();
    v.state = j.at("state").get<std::string>();
    v.health = j.at("health").get<int>();
    v.inactive = j.at("inactive").get<bool>();
    v.operation = j.at("operation").get<std::string>();
    v.progress = j.at("progress").get<int>();
    v.ratio = j.at("ratio").get<double>();
    v.members = j.at("members").get<uint32_t>();
    v.membersOnline = j.at("members_online").get<uint32_t>();
    return v;
}

ControllerView ControllerFrom(const json& j) {
    ControllerView c;
    c.index = j.at("index").get<uint32_t>();
    c.pciAddress = j.at("pci_address").get<std::string>();
    // std::invalid_argument is caught in Parse together with nlohmann's exceptions, since all of
    // them derive from std::exception.
    if (!ReachFromWord(j.at("reach").get<std::string>(), c.reach)) throw std::invalid_argument("reach");
    c.faultCode = j.at("fault_code").get<uint32_t>();
    c.hotSpares = j.at("hot_spares").get<uint32_t>();
    c.sparesExpected = j.at("spares_expected").get<uint32_t>();
    c.sparesMissingReported = j.at("spares_missing_reported").get<bool>();
    c.lastEventContext = j.at("last_event_context").get<uint32_t>();
    c.anyEventSeen = j.at("any_event_seen").get<bool>();
    for (const json& v : j.at("volumes")) c.volumes.push_back(VolumeFrom(v));
    for (const json& d : j.at("drives")) c.drives.push_back(DriveFrom(d));
    return c;
}

bool Parse(const std::string& text, Remembered& state) {
    // With exceptions off, malformed text parses to a discarded value instead of throwing. value()
    // falls back to "" or 0 when the format or version key is absent.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("format", "") != kFormat || j.value("version", 0) != kVersion)
        return false;
    try {
        for (const json& c : j.at("controllers")) {
            ControllerView view = ControllerFrom(c);
            // Keyed by PCI address, so of two records with the same address the later one stays.
            state.known[view.pciAddress] = view;
        }
        for (const json& e : j.at("undelivered")) state.undelivered.push_back(EventFromJson(e));
    } catch (const std::exception&) {
        // A half-read file must not leave some controllers behind, so the state is emptied before
        // failing.
        state = Remembered{};
        return false;
    }
    return true;
}

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

bool LoadState(const std::string& dir, Remembered& state, std::string& warning) {
    // Cleared first, so every path, failure included, leaves no earlier contents.
    state = Remembered{};
    const std::string path = StatePath(dir);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A file that does not exist is a first start: empty state, true, and no warning.
        if (errno == ENOENT) return true;
        warning = "cannot read " + path + ": " + ErrnoText();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (Parse(text.str(), state)) return true;
    const std::string aside = path + ".corrupt";
    // Moves the unusable file aside, so the next save does not overwrite it; an earlier ".corrupt"
    // file is replaced. Either way loading succeeds with an empty state.
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
        warning = path + " is not a state this monitor wrote; set aside as " + aside + ", starting afresh";
    } else {
        warning = path + " is not a state this monitor wrote and cannot be set aside (" + ErrnoText() +
                  "); starting afresh";
    }
    return true;
}

// Called for the plugin check: with no set-aside and no warning, a check changes nothing on disk.
bool PeekState(const std::string& dir, Known& known) {
    known.clear();
    std::ifstream in(StatePath(dir), std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    Remembered state;
    if (!Parse(text.str(), state)) return false;
    known = state.known;
    return true;
}

bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".tmp";
    // The temporary file sits next to the target so the rename stays within one file system, which
    // keeps the replacement atomic.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + ErrnoText();
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        // write may store fewer bytes than asked, or be interrupted before storing any. The loop
        // resumes after a short write, retries on EINTR, and stops on any other error or on a zero
        // return.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // fsync before the rename, so that after a crash the name cannot point at data not yet on
    // disk.
    const bool written = done == text.size() && ::fsync(fd) == 0;
    // errno is taken before close, which may change it; it explains a short write or a failed
    // fsync.
    const std::string why = ErrnoText();
    ::close(fd);
    // When the data was written but the rename failed, errno is the rename's. In both cases the
    // temporary file is removed and the old file stays as it was.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + (written ? ErrnoText() : why);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Makes the directory only when it is absent; one already there keeps its own mode.
bool SaveState(const std::string& dir, const Remembered& state, std::string& error) {
    // The directory is the monitor's own: made on first use, readable only
    // by whoever runs it (serial numbers and the machine's layout are in it).
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + dir + ": " + ErrnoText();
        return false;
    }
    json controllers = json::array();
    for (const auto& entry : state.known) controllers.push_back(ToJson(entry.second));
    json undelivered = json::array();
    for (const Event& e : state.undelivered) {
        json j = EventToJson(e);
        // Each undelivered event also carries its time under "epoch", added to what EventToJson
        // writes.
        j["epoch"] = e.time;
        undelivered.push_back(j);
    }
    const json text = {
        {"format", kFormat}, {"version", kVersion}, {"controllers", controllers}, {"undelivered", undelivered}};
    // dump(1) indents by one space, and the trailing newline ends the file as a text file.
    return ReplaceFile(StatePath(dir), text.dump(1) + "\n", error);
}

}  // namespace monitor
