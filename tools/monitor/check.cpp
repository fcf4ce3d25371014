/*
 * Turns the controllers just read into one plugin line and an exit status. Evaluate collects
 * findings: UNKNOWN for each unreadable index, CRITICAL for a faulted or silent controller, volume
 * problems from FindVolumeProblems, and WARNING when a controller has fewer spares than the saved
 * state expected. It then sorts the findings by rank, takes the highest-ranked status, joins the
 * texts into a summary and appends performance data for every controller passed in.
 */
#include "tools/monitor/check.h"

#include <algorithm>

namespace monitor {

namespace {

// Indexed by the CheckStatus value 0 to 3, not by rank.
const char* const kStatusWords[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

struct Finding {
    CheckStatus status;
    std::string text;
};

// Empty when progress is unknown (below 0); otherwise, for example, " 45%".
std::string Progress(const VolumeView& v) { return v.progress >= 0 ? " " + std::to_string(v.progress) + "%" : ""; }

// The members that are not online, as "2:1 failed, 2:2 rebuilding".
std::string SickMembers(const ControllerView& c, const VolumeView& v) {
    std::string out;
    for (const DriveView& d : c.drives) {
        // Optimal and online members are left out, so a volume with all members healthy gives an
        // empty string.
        if (d.volume != v.id || d.state == drive_state::kOptimal || d.state == drive_state::kOnline) continue;
        out += (out.empty() ? "" : ", ") + d.Place() + " " + d.state;
    }
    return out.empty() ? "" : " (" + out + ")";
}

// Only the first matching case adds a finding. A rebuild is a warning whatever the volume's
// health. A resync is a warning only while unhealthy. Any other unhealthy volume is critical with
// "no rebuild". A consistency check is reported only on a healthy volume. For example: "volume 3
// degraded (2:2 rebuilding), rebuild 40%".
void FindVolumeProblems(const ControllerView& c, const VolumeView& v, std::vector<Finding>& out) {
    const std::string name = "volume " + std::to_string(v.id);
    if (v.state == "failed" || v.state == "missing") {
        out.push_back({kCheckCritical, name + " " + v.state + SickMembers(c, v)});
    } else if (v.operation == "rebuild") {
        out.push_back({kCheckWarning, name + " " + v.state + SickMembers(c, v) + ", rebuild" + Progress(v)});
    } else if (v.health != 0 && v.operation == "resync") {
        out.push_back({kCheckWarning, name + " resynchronizing" + Progress(v)});
    } else if (v.health != 0) {
        out.push_back({kCheckCritical, name + " " + v.state + SickMembers(c, v) + ", no rebuild"});
    } else if (v.operation == "consistency_check") {
        out.push_back({kCheckWarning, name + " consistency check" + Progress(v)});
    }
}

// Health 1 counts as degraded and 2 as failed. Each rebuild with known progress adds a label per
// controller and volume, such as 'rebuild_0_3'=40%;;;0;100, in the plugin form
// value;warn;crit;min;max.
std::string PerfData(const std::vector<ControllerView>& now) {
    uint32_t volumes = 0, degraded = 0, failed = 0, drives = 0, spares = 0;
    std::string rebuilds;
    for (const ControllerView& c : now) {
        drives += static_cast<uint32_t>(c.drives.size());
        spares += c.hotSpares;
        for (const VolumeView& v : c.volumes) {
            ++volumes;
            if (v.health == 1) ++degraded;
            if (v.health == 2) ++failed;
            if (v.operation == "rebuild" && v.progress >= 0)
                rebuilds += " 'rebuild_" + std::to_string(c.index) + "_" + std::to_string(v.id) +
                            "'=" + std::to_string(v.progress) + "%;;;0;100";
        }
    }
    return "volumes=" + std::to_string(volumes) + ";;;0 degraded=" + std::to_string(degraded) +
           ";;;0 failed=" + std::to_string(failed) + ";;;0 drives=" + std::to_string(drives) +
           ";;;0 hot_spares=" + std::to_string(spares) + ";;;0" + rebuilds;
}

}  // namespace

CheckResult Unknown(const std::string& why) { return {kCheckUnknown, "QUILLARC UNKNOWN - " + why}; }

CheckResult Evaluate(const std::vector<ControllerView>& now, const std::vector<uint32_t>& unreadable,
                     const Known& remembered) {
    std::vector<Finding> findings;
    for (uint32_t index : unreadable)
        findings.push_back({kCheckUnknown, "controller " + std::to_string(index) + " could not be read"});
    uint32_t volumes = 0;
    for (const ControllerView& c : now) {
        const std::string name = "controller " + std::to_string(c.index);
        if (c.reach == Reach::Fault) {
            findings.push_back({kCheckCritical, name + " in FAULT state"});
            continue;
        }
        if (c.reach != Reach::Ok) {
            findings.push_back({kCheckCritical, name + " not responding"});
            continue;
        }
        for (const VolumeView& v : c.volumes) {
            ++volumes;
            FindVolumeProblems(c, v, findings);
        }
        // The spare warning needs saved state for this PCI address; without it, no spare count is
        // judged.
        const auto was = remembered.find(c.pciAddress);
        if (was != remembered.end() && c.hotSpares < was->second.sparesExpected)
            findings.push_back({kCheckWarning, name + " has " + std::to_string(c.hotSpares) + " of " +
                                                   std::to_string(was->second.sparesExpected) + " hot spares"});
    }
    // CRITICAL outranks UNKNOWN: a controller in fault is known to be bad
    // even when another one could not be read.
    const auto rank = [](CheckStatus s) { return s == kCheckUnknown ? 2 : s == kCheckCritical ? 3 : static_cast<int>(s); };
    // Ranks are OK 0, WARNING 1, UNKNOWN 2, CRITICAL 3. The stable sort keeps findings of equal
    // rank in the order found.
    std::stable_sort(findings.begin(), findings.end(),
                     [&](const Finding& a, const Finding& b) { return rank(a.status) > rank(b.status); });
    CheckResult result;
    std::string summary;
    for (const Finding& f : findings) {
        // The status starts at OK and rises to the highest rank among the findings.
        if (rank(f.status) > rank(result.status)) result.status = f.status;
        summary += (summary.empty() ? "" : ", ") + f.text;
    }
    // Only volumes of answering controllers are counted, for example "2 volumes optimal" or "1
    // volume optimal".
    if (summary.empty())
        summary = std::to_string(volumes) + (volumes == 1 ? " volume" : " volumes") + " optimal";
    result.line = std::string("QUILLARC ") + kStatusWords[result.status] + " - " + summary + " | " + PerfData(now);
    return result;
}

}  // namespace monitor
