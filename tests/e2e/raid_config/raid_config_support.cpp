/*
 * Helpers shared by the end-to-end tests: they build the topology JSON the emulator starts from,
 * spell out the program's fixed success and failure lines, and cut pieces out of the text the
 * display command prints. The extractors match exact label padding, so a change in the program's
 * column layout makes them return empty strings rather than throw. StateText reads the emulator's
 * saved state, which tests compare with an empty string to show that a run changed nothing.
 */
#include "tests/e2e/raid_config/raid_config_support.h"

#include <sstream>

namespace raidconfig {

std::string Done(const std::string& command) {
    return "QUILLARC: Command " + command + " Completed Successfully.\nQUILLARC: Utility Completed Successfully.\n";
}

std::string Failed(const std::string& command) { return "QUILLARC: Error executing command " + command + ".\n"; }

std::string StateText(const EmulatedMachine& machine) {
    return testsupport::ReadFile(machine.dir().File("state.json"));
}

// Cuts from the volume's ID line up to the next "IR volume" header or dashed rule, whichever comes
// first, keeping the newline before it. An absent volume gives "", which tests use to show a
// deletion.
std::string VolumeBlock(const std::string& display, int volumeId) {
    const std::string start = "  Volume ID                               : " + std::to_string(volumeId) + "\n";
    const size_t from = display.find(start);
    if (from == std::string::npos) return "";
    size_t to = display.find("\nIR volume ", from);
    const size_t rule = display.find("\n------", from);
    // If neither marker is found, to becomes npos, to + 1 wraps to zero, the length wraps large,
    // and substr returns the rest of the text.
    if (to == std::string::npos || rule < to) to = rule;
    return display.substr(from, to + 1 - from);
}

// Finds the drive by its adjacent enclosure and slot lines, then takes the first State line after
// them up to its line end, e.g. "Hot Spare (HSP)"; "" if either is missing.
std::string DriveState(const std::string& display, int enclosure, int slot) {
    const std::string place = "  Enclosure #                             : " + std::to_string(enclosure) +
                              "\n  Slot #                                  : " + std::to_string(slot) + "\n";
    const size_t at = display.find(place);
    if (at == std::string::npos) return "";
    const std::string label = "  State                                   : ";
    const size_t state = display.find(label, at);
    if (state == std::string::npos) return "";
    const size_t begin = state + label.size();
    return display.substr(begin, display.find('\n', begin) - begin);
}

// Builds one adapter with a 12-slot enclosure of handle 1 numbered from 0. The drives, physDisks
// and volumes are pasted in as comma-separated objects without brackets, and settings is added
// only when non-empty.
std::string Topology(const std::string& drives, const std::string& physDisks, const std::string& volumes,
                     const std::string& settings) {
    std::ostringstream t;
    t << R"({"adapters": [{"iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": true,
           "pci": {"deviceId": "0x0C21", "bus": 3},)";
    if (!settings.empty()) t << R"( "settings": )" << settings << ",";
    t << R"( "enclosures": [{"handle": 1, "slots": 12, "firstSlot": 0}],
           "devices": [)" << drives << R"(], "physDisks": [)" << physDisks << R"(], "volumes": [)" << volumes
      << "]}]}";
    return t.str();
}

// Relies on Topology's ending: "]}]}" closes the volume array, the adapter, the adapter array and
// the document, so inserting one character past its start lands inside the adapter.
std::string WithFaults(std::string topology, const std::string& faults) {
    // After the volume list, the adapter's last member.
    topology.insert(topology.rfind("]}]}") + 1, R"(, "faults": [)" + faults + "]");
    return topology;
}

}  // namespace raidconfig
