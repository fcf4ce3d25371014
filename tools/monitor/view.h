// What the monitor knows of a controller at one moment: the facts it
// compares from one cycle to the next and keeps across restarts. Only what a
// change is reported for is kept, so that the comparison stays small.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

// How a controller answered the last time it was asked.
enum class Reach { Ok, Fault, InReset, NotResponding, Gone };

// The words a drive is reported in; "other" for a state no rule follows.
// Optimal, online and rebuilding are the member states; the rest
// also describe drives outside every volume.
namespace drive_state {
inline const char* const kOptimal = "optimal";
inline const char* const kOnline = "online";
inline const char* const kRebuilding = "rebuilding";
inline const char* const kOffline = "offline";
inline const char* const kFailed = "failed";
inline const char* const kMissing = "missing";
inline const char* const kHotSpare = "hot_spare";
inline const char* const kReady = "ready";
inline const char* const kOther = "other";
}  // namespace drive_state

// Where the host sees a volume or drive (its SCSI bus and target), so that
// an event can name its block device; read each cycle, never kept.
struct HostAddress {
    uint32_t bus = 0xFFFFFFFF;  // 0xFFFFFFFF: the host does not see it
    uint32_t target = 0xFFFFFFFF;
};

struct DriveView {
    uint16_t enclosure = 0;  // 0 with bay 0: the controller no longer knows where it is
    uint16_t bay = 0;
    std::string serial;
    std::string state;    // a drive_state word
    uint16_t volume = 0;  // the volume it is a member of; 0 for none
    int physDisk = -1;    // the controller's number for a member or spare; -1 for other drives
    HostAddress host;

    // The name a drive goes by in events: its place, or its serial number
    // when the controller has lost its place.
    std::string Place() const;
    // What follows a drive from one cycle to the next, wherever it sits.
    std::string Key() const;
};

// The operation words of events and metrics: "rebuild", "resync",
// "consistency_check", "background_init", "capacity_expansion"; "" for none.
struct VolumeView {
    uint16_t id = 0;
    uint64_t wwid = 0;
    std::string name;
    std::string state;  // the JSON documents' words: optimal, degraded, failed, missing, initializing, online, unknown
    int health = 0;     // 0 optimal, 1 degraded, 2 failed (the JSON health rules)
    bool inactive = false;
    std::string operation;
    int progress = -1;  // whole percent of the operation done; -1 without one
    double ratio = 0;   // the same as a fraction, for metrics
    uint32_t members = 0;
    uint32_t membersOnline = 0;
    HostAddress host;
};

struct ControllerView {
    uint32_t index = 0;
    std::string pciAddress;  // what names a controller across restarts
    Reach reach = Reach::Ok;
    uint32_t faultCode = 0;
    std::vector<VolumeView> volumes;
    std::vector<DriveView> drives;
    uint32_t hotSpares = 0;
    // Hot spares when every volume was last optimal (raised by added spares,
    // settled again when a volume recovers): fewer now is "spares missing".
    uint32_t sparesExpected = 0;
    bool sparesMissingReported = false;
    // The newest driver event seen, so that a new library context does not
    // take the old ones for new.
    uint32_t lastEventContext = 0;
    bool anyEventSeen = false;

    const VolumeView* Volume(uint16_t id) const;
    const DriveView* Drive(const std::string& key) const;
    bool AllOptimal() const;
};

const char* ReachWord(Reach reach);
bool ReachFromWord(const std::string& word, Reach& reach);

}  // namespace monitor
