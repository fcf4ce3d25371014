// The capture of one controller: everything the emulator's topology format
// describes, read through the library (with its write protection on) and the
// driver's control device.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/object_walk.h"

namespace capture {

using Json = nlohmann::ordered_json;

class CaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The library's keys of the adapter's objects, by firmware handle: drives
// and enclosure processors (host devices, volume members, hot spares) and
// volumes.
struct ObjectKeys {
    uint32_t adapter = 0;
    std::map<uint16_t, uint32_t> drives;
    std::map<uint16_t, uint32_t> volumes;
    // The library's view of each drive's capacity (last block, block
    // length), for a unit the capture cannot ask itself (one at another LUN).
    std::map<uint16_t, std::pair<uint64_t, uint32_t>> capacities;
    WalkResult unread;
};

// The adapter at this index of the library's discovery order, as a topology
// adapter object.
Json CaptureAdapter(uint32_t index);
// Only what names the adapter (PCI function, driver record, IOC Facts and
// the pages that name chip and board): a stand-in that keeps the numbering
// of the controllers after it, without drives, volumes or settings.
Json CaptureAdapterIdentity(uint32_t index);

// Parts of CaptureAdapter, one file each.
ObjectKeys CollectObjectKeys(uint32_t adapterKey);
struct ControllerIdentity {
    uint32_t key;
    bool answers;  // false: in FAULT, nothing more to read
};
ControllerIdentity CaptureControllerIdentity(uint32_t index, Json& adapter);
void CaptureSettingsPages(uint32_t adapterKey, Json& adapter);
void CaptureSasDomain(const ObjectKeys& keys, Json& adapter);
void CaptureRaidConfiguration(const ObjectKeys& keys, Json& adapter);
void CaptureEventLog(uint32_t adapterKey, Json& adapter);

}  // namespace capture
