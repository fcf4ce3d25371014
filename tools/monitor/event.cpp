/*
 * Maps event names to severities and turns an event into the texts the destinations use: a
 * severity word, a syslog priority, an object and a single line.
 */
#include "tools/monitor/event.h"

namespace monitor {

namespace {

struct NamedSeverity {
    const char* name;
    Severity severity;
};

const NamedSeverity kSeverities[] = {
    {"ControllerFault", Severity::Critical},   {"ControllerDisappeared", Severity::Critical},
    {"VolumeFailed", Severity::Critical},      {"VolumeDegraded", Severity::Critical},
    {"DriveFailed", Severity::Critical},       {"DriveMissing", Severity::Critical},
    {"SparesMissing", Severity::Critical},     {"DriveOffline", Severity::Warning},
    {"VolumeInactive", Severity::Warning},     {"DriveRemoved", Severity::Warning},
};

}  // namespace

// Searches kSeverities in order; any name not listed, including a misspelt one, is Info.
Severity SeverityOf(const std::string& name) {
    for (const NamedSeverity& s : kSeverities)
        if (name == s.name) return s.severity;
    return Severity::Info;
}

const char* SeverityWord(Severity severity) {
    switch (severity) {
        case Severity::Critical: return "critical";
        case Severity::Warning: return "warning";
        case Severity::Info: break;
    }
    return "info";
}

// The numbers follow syslog: 2 is crit, 4 warning and 6 info.
int SyslogPriority(Severity severity) {
    switch (severity) {
        case Severity::Critical: return 2;
        case Severity::Warning: return 4;
        case Severity::Info: break;
    }
    return 6;
}

std::string EventObject(const Event& e) {
    // An event naming both a drive and its volume gets the drive as its object.
    if (!e.drive.empty()) return e.drive;
    if (e.volumeId != 0) return std::to_string(e.volumeId);
    return "";
}

// For example, DriveFailed on controller 0, volume 286 and drive 2:1 gives "DriveFailed controller
// 0 volume 286 drive 2:1: " followed by the message. Empty parts are left out.
std::string EventLine(const Event& e) {
    std::string line = e.name + " controller " + std::to_string(e.controller);
    if (!e.pciAddress.empty()) line += " (PCI " + e.pciAddress + ")";
    if (e.volumeId != 0) line += " volume " + std::to_string(e.volumeId);
    if (!e.drive.empty()) line += " drive " + e.drive;
    if (!e.serial.empty()) line += " serial " + e.serial;
    if (!e.osDevice.empty()) line += " os_device " + e.osDevice;
    return line + ": " + e.message;
}

}  // namespace monitor
