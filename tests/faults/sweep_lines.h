// The command lines the differential fault sweep runs: every command, in text
// and JSON, with a dry run where one applies, on the built-in machine and on
// the same machine with a host view of its disks.
#pragma once

#include <string>
#include <vector>

namespace sweep {

enum class Topology { Default, OsView };
const char* TopologyName(Topology t);

struct Line {
    Topology topology;
    std::vector<std::string> args;
    std::string input;  // answers to the command's questions
    // LIST and one command that opens a controller: their runs sweep the
    // requests every command line makes first (discovery), so that the other
    // lines sweep only their own.
    bool sweepsDiscovery = false;

    bool Json() const;
    // "default: 0 deletevolume 286 noprompt", the line's name everywhere.
    std::string Name() const;
};

const std::vector<Line>& Lines();

}  // namespace sweep
