/*
 * Builds the JSON topology that an emulated machine starts from, helpers that read back what the
 * emulator saved, and the closing texts the tests expect. The topology has one adapter with an
 * expander, an enclosure whose processor sits at slot 16, six drives, five physical disks and two
 * volumes. Tests take BaseTopology, edit it in place through the references that Adapter0,
 * PhysDisk and VolumeOf return or through RemovePhysDisk, and dump it to start a machine. After a
 * run they read the adapter back through SavedAdapter and then query it with FindPhysDisk,
 * FindVolume or SlotControl.
 */
#include "tests/e2e/raid_ops/raid_ops_fixture.h"

namespace raidops {

// Gives this namespace its own copy of the shared banner text, which the tests put in front of
// each expected output.
const std::string kBanner = testsupport::kBanner;

namespace {

// Every drive sits in enclosure 2 behind expander handle 9, with phy slot+4 and 3145728 blocks;
// e.g. Drive(14, 3) gets phy 7 and serial SN14.
json Drive(int handle, int slot) {
    return {{"handle", handle}, {"enclosure", 2}, {"slot", slot}, {"parent", 9}, {"phy", slot + 4},
            {"blocks", 3145728}, {"serial", "SN" + std::to_string(handle)}};
}

}  // namespace

json BaseTopology() {
    // The enclosure processor: handle 10 at slot 16 on phy 24, the same handle the enclosure's sep
    // field names.
    json devices = json::array({{{"handle", 10}, {"enclosureProcessor", true}, {"enclosure", 2}, {"slot", 16},
                                 {"parent", 9}, {"phy", 24}}});
    // Slots 4 and 5 get no drive, and handle 15 is skipped, so 2:4 is an empty bay.
    for (const auto& [handle, slot] : std::vector<std::pair<int, int>>{{11, 0}, {12, 1}, {13, 2}, {14, 3}, {16, 6}, {17, 7}})
        devices.push_back(Drive(handle, slot));
    // Physical disks 0 to 4 map to handles 11, 12, 13, 16 and 17; drive 14 (bay 2:3) has none.
    // Volume 300 uses the drives in bays 2:0 and 2:1 and shares hotSparePool 1 with spare 2:2.
    // Volume 301 is foreign and inactive, on bays 2:6 and 2:7.
    json adapter = {
        {"iocNumber", 0},
        {"node", "/dev/qvs3ctl"},
        {"irFirmware", true},
        {"operationRate", 1048576},
        {"pci", {{"deviceId", "0x0C20"}, {"bus", 3}}},
        {"settings", {{"manufacturing10Flags", "0x0"}}},
        {"expanders", json::array({{{"handle", 9}, {"enclosure", 2}, {"phys", 28}, {"uplinkPhy", 0}, {"uplinkWidth", 4}}})},
        {"enclosures", json::array({{{"handle", 2}, {"slots", 16}, {"firstSlot", 0}, {"sep", 10}}})},
        {"devices", devices},
        {"physDisks", json::array({{{"number", 0}, {"handle", 11}, {"state", "OPTIMAL"}},
                                   {{"number", 1}, {"handle", 12}, {"state", "OPTIMAL"}},
                                   {{"number", 2}, {"handle", 13}, {"state", "HOT_SPARE"}, {"hotSparePool", 1}},
                                   {{"number", 3}, {"handle", 16}, {"state", "OPTIMAL"}},
                                   {{"number", 4}, {"handle", 17}, {"state", "OPTIMAL"}}})},
        {"volumes", json::array({{{"handle", 300}, {"type", "RAID1"}, {"state", "OPTIMAL"}, {"statusFlags", "0x21"},
                                  {"hotSparePool", 1}, {"wwid", "0x600A0C1000000300"},
                                  {"members", json::array({{{"physDisk", 0}, {"map", 1}}, {{"physDisk", 1}, {"map", 2}}})}},
                                 {{"handle", 301}, {"type", "RAID1"}, {"state", "OPTIMAL"}, {"statusFlags", "0x04"},
                                  {"inactiveStatus", 2}, {"foreign", true}, {"wwid", "0x600A0C1000000301"},
                                  {"members", json::array({{{"physDisk", 3}, {"map", 1}}, {{"physDisk", 4}, {"map", 2}}})}}})},
    };
    // A single adapter, which Adapter0 reaches at index 0.
    return {{"adapters", json::array({adapter})}};
}

// Returns a reference, so edits through it change the caller's topology.
json& Adapter0(json& topology) { return topology["adapters"][0]; }

// Returns the first entry with that number, or throws when there is none.
json& PhysDisk(json& topology, int number) {
    for (auto& pd : Adapter0(topology)["physDisks"])
        if (pd["number"] == number) return pd;
    throw std::runtime_error("no physical disk " + std::to_string(number));
}

// Returns the first volume with that handle, or throws when there is none.
json& VolumeOf(json& topology, int handle) {
    for (auto& v : Adapter0(topology)["volumes"])
        if (v["handle"] == handle) return v;
    throw std::runtime_error("no volume " + std::to_string(handle));
}

// Removes every entry with that number. The i-- after erase revisits the element that moved into
// place i; at i == 0 the unsigned value wraps and ++i brings it back to 0.
void RemovePhysDisk(json& topology, int number) {
    auto& list = Adapter0(topology)["physDisks"];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]["number"] == number) list.erase(i--);
}

// Gives the adapter as the emulator saved it after the runs, or as it was described when no state
// was saved.
json SavedAdapter(const testsupport::EmulatedMachine& machine) {
    const std::string text = testsupport::ReadFile(machine.dir().File("state.json"));
    // A run that changed nothing leaves no state: the machine is as described.
    if (text.empty()) return json::parse(testsupport::ReadFile(machine.dir().File("topology.json")))["adapters"][0];
    // The state file keeps its adapters under "model".
    return json::parse(text)["model"]["adapters"][0];
}

// Strings are parsed with base 0, so "0x10" gives 16 and "16" gives 16; plain numbers are returned
// as they are.
long long Number(const json& value) {
    return value.is_string() ? std::stoll(value.get<std::string>(), nullptr, 0) : value.get<long long>();
}

// Returns nullptr when the list is missing or has no match; the pointer is only valid while the
// adapter json lives.
const json* FindPhysDisk(const json& adapter, int number) {
    if (!adapter.contains("physDisks")) return nullptr;
    for (const auto& pd : adapter["physDisks"])
        if (pd["number"] == number) return &pd;
    return nullptr;
}

// Returns nullptr when the list is missing or has no match; the pointer is only valid while the
// adapter json lives.
const json* FindVolume(const json& adapter, int handle) {
    if (!adapter.contains("volumes")) return nullptr;
    for (const auto& v : adapter["volumes"])
        if (v["handle"] == handle) return &v;
    return nullptr;
}

// Looks only at enclosure handle 2, whose slotControl is keyed by the decimal slot string. It
// returns -1 when there are no enclosures, no slotControl or no entry for the slot.
long long SlotControl(const json& adapter, int slot) {
    for (const auto& e : adapter.value("enclosures", json::array())) {
        if (e["handle"] != 2) continue;
        const json controls = e.value("slotControl", json::object());
        const auto it = controls.find(std::to_string(slot));
        if (it != controls.end()) return Number(*it);
    }
    return -1;
}

// Builds the expected status text. The PI and wwid lines appear only when their strings are
// non-empty. A non-empty progress must hold at least three strings: size, remaining sectors, and
// the percentage passed through PercentComplete.
std::string StatusReport(const std::string& controller, const std::vector<StatusVolume>& volumes) {
    std::string out = "Background command progress status for controller " + controller + "...\n";
    for (const StatusVolume& v : volumes) {
        out += "IR Volume " + std::to_string(v.index) + "\n";
        out += "  Volume ID                               : " + std::to_string(v.id) + "\n";
        if (!v.pi.empty()) out += "  PI Supported                            : " + v.pi + "\n";
        out += "  Current operation                       : " + v.operation + "\n";
        out += std::string("  Volume status                           : ") + (v.enabled ? "Enabled" : "Disabled") + "\n";
        out += "  Volume state                            : " + v.state + "\n";
        if (!v.wwid.empty()) out += "  Volume wwid                             : " + v.wwid + "\n";
        out += "  Physical disk I/Os                      : Not quiesced\n";
        if (!v.progress.empty()) {
            out += "  Volume size (in sectors)                : " + v.progress[0] + "\n";
            out += "  Number of remaining sectors             : " + v.progress[1] + "\n";
            out += "  Percentage complete                     : " + testsupport::PercentComplete(v.progress[2]) + "\n";
        }
    }
    return out;
}

// Builds the row for BaseTopology's volume 301 at the given index; its wwid is 0x600A0C1000000301
// written in lower case without the 0x prefix.
StatusVolume InactiveVolume301(int index) {
    return {index, 301, "None", false, "Inactive, Optimal", "600a0c1000000301", {}};
}

// The two closing lines of a successful run; word is the command name in upper case, e.g.
// "LOCATE".
std::string Completed(const std::string& word) {
    return "QUILLARC: Command " + word + " Completed Successfully.\nQUILLARC: Utility Completed Successfully.\n";
}

// The single closing line of a failed run, after the command's own error lines.
std::string Failed(const std::string& word) { return "QUILLARC: Error executing command " + word + ".\n"; }

}  // namespace raidops
