// A small machine for the commands that change RAID members, volumes and
// slot indicators, and a look into the emulator's state after each run.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/support/emu_run.h"

namespace raidops {

using nlohmann::json;

extern const std::string kBanner;

// Enclosure 2 (bays 0-15, enclosure processor at 16):
//   2:0, 2:1  RAID1 volume 300, physical disks 0 and 1, optimal
//   2:2       global hot spare, physical disk 2
//   2:3       plain drive
//   2:4, 2:5  empty bays
//   2:6, 2:7  inactive foreign RAID1 volume 301, physical disks 3 and 4
// Drives of 3145728 blocks leave 2097152 after the metadata reserve.
// Background operations get through 1048576 blocks a second, so the
// mirror's 2097152 blocks take two seconds.
// Manufacturing page 10 offers neither PI nor anything else.
json BaseTopology();

json& Adapter0(json& topology);
json& PhysDisk(json& topology, int number);
json& VolumeOf(json& topology, int handle);
void RemovePhysDisk(json& topology, int number);

// The state the emulator saved after the last run.
json SavedAdapter(const testsupport::EmulatedMachine& machine);
const json* FindPhysDisk(const json& adapter, int number);
const json* FindVolume(const json& adapter, int handle);
// A number as the topology or the state writes it (JSON number or text).
long long Number(const json& value);
// The controls last written to a slot of enclosure 2 (-1 when none).
long long SlotControl(const json& adapter, int slot);

// One volume of STATUS's report; progress is empty when no operation runs,
// else its three lines' values: total, remaining and the percentage text.
struct StatusVolume {
    int index;
    int id;
    std::string operation;
    bool enabled;
    std::string state;  // with "Inactive, " where it applies
    std::string wwid;
    std::vector<std::string> progress;
    std::string pi = "";  // "No" on an adapter with PI: the PI Supported line
};
std::string StatusReport(const std::string& controller, const std::vector<StatusVolume>& volumes);
// Volume 301 as STATUS shows it while it stays inactive.
StatusVolume InactiveVolume301(int index);

std::string Completed(const std::string& word);
std::string Failed(const std::string& word);

}  // namespace raidops
