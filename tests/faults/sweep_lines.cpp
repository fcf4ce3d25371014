#include "tests/faults/sweep_lines.h"

namespace sweep {

namespace {

using Args = std::vector<std::string>;

struct Command {
    Args args;
    std::string input;
    bool dryRun;  // the command changes something and takes --dry-run
    // JSON mode asks nothing: HOTSPARE and LOCATE then take noprompt as their
    // last word (the others carry it already where they would ask).
    bool jsonNeedsNoprompt = false;
};

// On the built-in machine: volume 286 (2:0, 2:1) optimal, hot spare 2:2,
// free drives 2:3 to 2:13, inactive foreign volume 285; adapter 1 has
// initiator-only firmware.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {{"0", "display"}, "", false},
        {{"1", "display"}, "", false},
        {{"0", "status"}, "", false},
        {{"0", "create", "raid1", "max", "2:3", "2:6", "noprompt"}, "", true},
        {{"0", "delete", "noprompt"}, "", true},
        {{"0", "deletevolume", "286", "noprompt"}, "", true},
        {{"0", "hotspare", "2:6"}, "YES\n", true, true},
        {{"0", "hotspare", "delete", "2:2"}, "YES\n", true, true},
        {{"0", "setoffline", "2:1"}, "YES\n", true},
        {{"0", "setonline", "2:1"}, "YES\n", true},
        {{"0", "constchk", "286", "noprompt"}, "", true},
        {{"0", "activate", "285"}, "", true},
        {{"0", "logir", "upload", "ir.log"}, "", false},
        {{"0", "logir", "clear", "noprompt"}, "", true},
        {{"0", "bootir", "286"}, "", true},
        {{"0", "bootencl", "2:4"}, "", true},
        {{"0", "altbootir", "285"}, "", true},
        {{"0", "altbootencl", "2:5"}, "", true},
        {{"0", "locate", "2:3", "on"}, "", true, true},
        {{"0", "locate", "2:3", "off"}, "", true, true},
    };
    return commands;
}

std::vector<Line> Build() {
    std::vector<Line> lines;
    for (Topology t : {Topology::Default, Topology::OsView}) {
        lines.push_back({t, {"list"}, "", true});
        lines.push_back({t, {"--json", "list"}, "", false});
        for (const Command& c : Commands()) {
            lines.push_back({t, c.args, c.input, c.args == Args{"0", "display"}});
            Args json{"--json"};
            json.insert(json.end(), c.args.begin(), c.args.end());
            if (c.jsonNeedsNoprompt) json.push_back("noprompt");
            lines.push_back({t, json, "", false});
            if (c.dryRun) {
                Args dry{"--dry-run"};
                dry.insert(dry.end(), c.args.begin(), c.args.end());
                lines.push_back({t, dry, c.input, false});
            }
        }
        // The host uses volume 286 (mounted on /), 2:5 (swap) and 2:6
        // (nothing): a change that would take a disk in use away is refused
        // unless forced.
        if (t == Topology::OsView) {
            lines.push_back({t, {"--force", "0", "deletevolume", "286", "noprompt"}, "", false});
            lines.push_back({t, {"0", "create", "raid1", "max", "2:3", "2:5", "noprompt"}, "", false});
        }
    }
    return lines;
}

}  // namespace

const char* TopologyName(Topology t) { return t == Topology::Default ? "default" : "os_view"; }

bool Line::Json() const {
    for (const std::string& a : args)
        if (a == "--json") return true;
    return false;
}

std::string Line::Name() const {
    std::string name = std::string(TopologyName(topology)) + ":";
    for (const std::string& a : args) name += " " + a;
    return name;
}

const std::vector<Line>& Lines() {
    static const std::vector<Line> lines = Build();
    return lines;
}

}  // namespace sweep
