// What the RAID configuration commands print, written from their texts, and
// small probes of the emulated controller's state around a run.
#pragma once

#include <string>
#include <vector>

#include "tests/support/emu_run.h"

namespace raidconfig {

using testsupport::EmulatedMachine;
using testsupport::ProgramResult;

// Inline, so that the constants of every test file may be built from them.
inline const std::string kBanner = testsupport::kBanner;
inline const std::string kPleaseWait = "Please wait, may take up to a minute...\n";
inline const std::string kProceed =
    "WARNING: Proceeding with this operation may cause data loss or data\n"
    "         corruption. Are you sure you want to proceed (YES/NO)? ";
inline const std::string kLastChance =
    "\nWARNING: This is your last chance to abort this operation. Do you wish\n"
    "         to abort (YES/NO)? ";
inline const std::string kMustAnswerYes =
    "QUILLARC: you must answer \"YES\" or \"yes\" to proceed; operation aborted!\n";
inline const std::string kMustAnswerNo = "QUILLARC: you must answer \"NO\" or \"no\" to proceed; operation aborted!\n";

std::string Done(const std::string& command);
std::string Failed(const std::string& command);

// The state file of a machine ("" while nothing was changed).
std::string StateText(const EmulatedMachine& machine);

// The lines of DISPLAY's block for one volume, from its "Volume ID" line to
// the end of its member list; "" when no volume has that ID.
std::string VolumeBlock(const std::string& display, int volumeId);
// The "State" line of the drive at enclosure:slot in DISPLAY's physical
// device section, without its label.
std::string DriveState(const std::string& display, int enclosure, int slot);

// A small adapter of our own: `drives` and `physDisks`/`volumes` as JSON
// list bodies; IR firmware defaults for everything else.
std::string Topology(const std::string& drives, const std::string& physDisks = "",
                     const std::string& volumes = "", const std::string& settings = "");
// The same adapter with fault rules (a JSON list body).
std::string WithFaults(std::string topology, const std::string& faults);

}  // namespace raidconfig
