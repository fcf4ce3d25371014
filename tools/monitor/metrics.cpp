/*
 * Renders the watched controllers and the request counts as Prometheus text. MetricsText walks
 * each controller, its volumes and its drives, and hands samples to a Writer, which groups them by
 * family name. Text then writes the families in kFamilies order, each with its HELP and TYPE
 * header once, and leaves out any family with no samples. Label values go through Quoted, and each
 * state-valued field becomes one series per possible state, with value 1 or 0.
 */
#include "tools/monitor/metrics.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace monitor {

namespace {

// Every volume gets one quillarc_volume_state series per word here; a state word not in the list
// gives all of them 0.
const char* const kVolumeStates[] = {"optimal", "degraded", "failed", "missing", "initializing", "online", "unknown"};
const char* const kDriveStates[] = {drive_state::kOptimal, drive_state::kOnline,   drive_state::kRebuilding,
                                    drive_state::kOffline, drive_state::kFailed,   drive_state::kMissing,
                                    drive_state::kHotSpare, drive_state::kReady,   drive_state::kOther};

struct Family {
    const char* name;
    const char* type;
    const char* help;
};

// This order is the output order; a sample whose family is missing from this table is collected
// but never written.
const Family kFamilies[] = {
    {"quillarc_controller_up", "gauge", "1 when the controller answers, 0 when it is in fault, in reset, silent or gone."},
    {"quillarc_controller_fault", "gauge", "1 when the controller is in FAULT or RESET state or does not respond."},
    {"quillarc_controller_hot_spares", "gauge", "Hot spares the controller has now."},
    {"quillarc_volume_state", "gauge", "The volume's state: 1 for the state it is in, 0 for every other."},
    {"quillarc_volume_health", "gauge", "0 optimal, 1 degraded (or resynchronising), 2 failed."},
    {"quillarc_volume_inactive", "gauge", "1 when the volume is inactive (foreign or not activated)."},
    {"quillarc_volume_members", "gauge", "Member drives of the volume."},
    {"quillarc_volume_members_online", "gauge", "Member drives that are online or optimal."},
    {"quillarc_volume_hot_spares_expected", "gauge",
     "Hot spares the controller had when its volumes were last optimal."},
    {"quillarc_volume_operation_progress_ratio", "gauge", "Progress of the volume's background operation, 0 to 1."},
    {"quillarc_drive_state", "gauge", "The drive's state: 1 for the state it is in, 0 for every other."},
    {"quillarc_monitor_last_success_timestamp_seconds", "gauge",
     "When the monitor last read every watched controller, in seconds since the epoch."},
    {"quillarc_monitor_cycle_requests", "gauge", "Controller requests the monitor's last cycle spent."},
    {"quillarc_monitor_requests_total", "counter", "Controller requests the monitor has spent since it started."},
};

// A label value with backslash, quote and line end escaped.
std::string Quoted(const std::string& value) {
    // Backslash and quote get a backslash before them and a line end becomes backslash-n, as label
    // values in the text format require. Other bytes pass unchanged.
    std::string out = "\"";
    for (char ch : value) {
        if (ch == '\\' || ch == '"') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

class Writer {
public:
    // Samples of one family keep the order they were added in. %.10g writes whole numbers without
    // a decimal point, so 3 gives "3" and 0.25 gives "0.25".
    void Sample(const char* family, const std::string& labels, double value) {
        std::vector<std::string>& lines = samples_[family];
        char number[40];
        std::snprintf(number, sizeof number, "%.10g", value);
        lines.push_back(std::string(family) + (labels.empty() ? "" : "{" + labels + "}") + " " + number);
    }

    std::string Text() const {
        std::ostringstream out;
        for (const Family& f : kFamilies) {
            const auto found = samples_.find(f.name);
            // Families without samples get no header either, so the last-success gauge is absent
            // until a full read has succeeded.
            if (found == samples_.end()) continue;
            out << "# HELP " << f.name << " " << f.help << "\n# TYPE " << f.name << " " << f.type << "\n";
            for (const std::string& line : found->second) out << line << "\n";
        }
        return out.str();
    }

private:
    // Keyed by family name; the map serves only for lookup, and the output order comes from
    // kFamilies.
    std::map<std::string, std::vector<std::string>> samples_;
};

std::string ControllerLabels(const ControllerView& c) {
    return "controller=" + Quoted(std::to_string(c.index)) + ",pci_address=" + Quoted(c.pciAddress);
}

void WriteVolume(Writer& w, const ControllerView& c, const VolumeView& v) {
    const std::string labels =
        ControllerLabels(c) + ",volume_id=" + Quoted(std::to_string(v.id)) + ",volume_name=" + Quoted(v.name);
    for (const char* state : kVolumeStates)
        w.Sample("quillarc_volume_state", labels + ",state=" + Quoted(state), v.state == state ? 1 : 0);
    w.Sample("quillarc_volume_health", labels, v.health);
    w.Sample("quillarc_volume_inactive", labels, v.inactive ? 1 : 0);
    w.Sample("quillarc_volume_members", labels, v.members);
    w.Sample("quillarc_volume_members_online", labels, v.membersOnline);
    // The controller's expected spare count is repeated on every one of its volumes.
    w.Sample("quillarc_volume_hot_spares_expected", labels, c.sparesExpected);
    // A progress series exists only while the volume reports an operation, and it is labelled with
    // that operation.
    if (!v.operation.empty())
        w.Sample("quillarc_volume_operation_progress_ratio", labels + ",operation=" + Quoted(v.operation), v.ratio);
}

void WriteDrive(Writer& w, const ControllerView& c, const DriveView& d) {
    const std::string labels = ControllerLabels(c) + ",enclosure=" + Quoted(std::to_string(d.enclosure)) +
                               ",bay=" + Quoted(std::to_string(d.bay)) + ",serial=" + Quoted(d.serial);
    bool known = false;
    // A drive whose state matches none of the words is shown under kOther, so its kOther series is
    // 1 and the others are 0.
    for (const char* state : kDriveStates) known = known || d.state == state;
    for (const char* state : kDriveStates) {
        const bool current = known ? d.state == state : std::string(state) == drive_state::kOther;
        w.Sample("quillarc_drive_state", labels + ",state=" + Quoted(state), current ? 1 : 0);
    }
}

}  // namespace

std::string MetricsText(const Known& known, const CycleFacts& facts) {
    Writer w;
    for (const auto& entry : known) {
        const ControllerView& c = entry.second;
        const std::string labels = ControllerLabels(c);
        w.Sample("quillarc_controller_up", labels, c.reach == Reach::Ok ? 1 : 0);
        // A reach other than Ok and these three gives 0 for both up and fault.
        const bool down = c.reach == Reach::Fault || c.reach == Reach::InReset || c.reach == Reach::NotResponding;
        w.Sample("quillarc_controller_fault", labels, down ? 1 : 0);
        // What a controller that cannot be asked last showed is not shown as
        // if it were read now.
        if (c.reach != Reach::Ok) continue;
        w.Sample("quillarc_controller_hot_spares", labels, c.hotSpares);
        for (const VolumeView& v : c.volumes) WriteVolume(w, c, v);
        // Drives the controller has lost track of may share a place and have
        // no serial number: one series each is all the format allows.
        std::set<std::string> written;
        for (const DriveView& d : c.drives)
            if (written.insert(d.Place() + "/" + d.serial).second) WriteDrive(w, c, d);
    }
    // Zero means no full read yet, and the gauge is then left out rather than reported as the
    // epoch.
    if (facts.lastSuccess != 0)
        w.Sample("quillarc_monitor_last_success_timestamp_seconds", "", static_cast<double>(facts.lastSuccess));
    w.Sample("quillarc_monitor_cycle_requests", "", static_cast<double>(facts.cycleRequests));
    w.Sample("quillarc_monitor_requests_total", "", static_cast<double>(facts.requestsTotal));
    return w.Text();
}

}  // namespace monitor
