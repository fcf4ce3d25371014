// One change the monitor reports: a name from a fixed set, its severity,
// and the objects it is about.
#pragma once

#include <cstdint>
#include <string>

namespace monitor {

enum class Severity { Critical, Warning, Info };

struct Event {
    std::string name;
    Severity severity = Severity::Info;
    uint32_t controller = 0;
    std::string pciAddress;
    uint16_t volumeId = 0;  // 0: not about a volume
    std::string volumeName;
    std::string drive;  // enclosure:bay (or "serial S"); empty: not about a drive
    std::string serial;
    std::string osDevice;  // "/dev/sda": the block device of the drive or volume; empty when unknown
    std::string message;
    int64_t time = 0;  // seconds since the epoch
};

// The severity every event of that name has: the ones a mirror's second
// copy may depend on are critical.
Severity SeverityOf(const std::string& name);
const char* SeverityWord(Severity severity);
// The syslog priority of the severity (crit, warning, info).
int SyslogPriority(Severity severity);

// "drive 2:1" or "volume 286" or ""; what a program is given as the object.
std::string EventObject(const Event& e);
// The event as one line: name, controller, objects and message.
std::string EventLine(const Event& e);

}  // namespace monitor
