// Where events go: standard error with a syslog priority prefix (which the
// journal files by), a program run per event, mail, and a JSON-lines file.
#pragma once

#include <string>
#include <vector>

#include "tools/monitor/event.h"

namespace monitor {

struct Destinations {
    bool standardError = true;
    std::string program;  // run with EVENT CONTROLLER OBJECT, never through a shell
    std::string mailTo;
    std::string jsonLines;
    std::string sendmail = "/usr/sbin/sendmail";
};

// Problems of the destinations themselves (a program that failed, a file
// that cannot be written) go to standard error as warnings; an event is
// never held back because one destination failed.
void Deliver(const Destinations& to, const std::vector<Event>& events);

// A mail address the monitor accepts (a local name too): one line, no
// blank, one recipient, not an option.
bool PlausibleAddress(const std::string& address);

// "<4>quillarc-monitor: text" on standard error.
void Warn(const std::string& text);

}  // namespace monitor
