/*
 * Gives the drive and controller views their lookups, and maps Reach to and from the words the
 * state file stores, both through one table.
 */
#include "tools/monitor/view.h"

namespace monitor {

namespace {
struct ReachName {
    Reach reach;
    const char* word;
};
const ReachName kReachNames[] = {
    {Reach::Ok, "ok"}, {Reach::Fault, "fault"}, {Reach::InReset, "reset"},
    {Reach::NotResponding, "not_responding"}, {Reach::Gone, "gone"},
};
}  // namespace

std::string DriveView::Place() const {
    // Enclosure 0 with bay 0 and a serial means the place is lost, giving for example "serial S1".
    // Otherwise enclosure 2, bay 5 gives "2:5".
    if (enclosure == 0 && bay == 0 && !serial.empty()) return "serial " + serial;
    return std::to_string(enclosure) + ":" + std::to_string(bay);
}

// A drive without a serial is followed by its place, for example "bay 2:5", so it is recognised
// only while it stays in that bay.
std::string DriveView::Key() const { return serial.empty() ? "bay " + Place() : serial; }

const VolumeView* ControllerView::Volume(uint16_t id) const {
    for (const VolumeView& v : volumes)
        if (v.id == id) return &v;
    return nullptr;
}

const DriveView* ControllerView::Drive(const std::string& key) const {
    for (const DriveView& d : drives)
        if (d.Key() == key) return &d;
    return nullptr;
}

// A controller with no volumes counts as all optimal.
bool ControllerView::AllOptimal() const {
    for (const VolumeView& v : volumes)
        if (v.health != 0) return false;
    return true;
}

const char* ReachWord(Reach reach) {
    for (const ReachName& n : kReachNames)
        if (n.reach == reach) return n.word;
    // A value outside the table is written as "gone".
    return "gone";
}

bool ReachFromWord(const std::string& word, Reach& reach) {
    for (const ReachName& n : kReachNames) {
        if (word == n.word) {
            reach = n.reach;
            return true;
        }
    }
    return false;
}

}  // namespace monitor
