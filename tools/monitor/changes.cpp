/*
 * Compares two readings of one controller and appends events in story order. Compare picks one of
 * three paths. For a controller that does not answer, it keeps the last known contents and reports
 * only a change into or out of being gone or down. For a controller seen for the first time, it
 * compares against an Untroubled baseline, so only present trouble is reported. Otherwise it
 * carries remembered state forward and runs a Story, which handles deleted volumes, each current
 * volume, drives no volume event named, and the spare count, in that order. Story also writes the
 * expected-spare count back into now, and the next reading starts from it.
 */
#include "tools/monitor/changes.h"

#include <cstdio>
#include <set>

namespace monitor {

namespace {

bool Is(const std::string& state, const char* word) { return state == word; }

// Only failed and missing count as lost; a degraded volume is still there.
bool VolumeLost(const std::string& state) { return state == "failed" || state == "missing"; }

// What a volume would look like with nothing wrong: the baseline of a
// volume seen for the first time.
VolumeView Untroubled(const VolumeView& now) {
    // Cleared operation and progress -1 mean any operation now running is seen as a change and
    // reported as started, with its milestones from 0.
    VolumeView v = now;
    v.state = "optimal";
    v.health = 0;
    v.inactive = false;
    v.operation.clear();
    v.progress = -1;
    v.membersOnline = v.members;
    return v;
}

// The same of a controller seen for the first time.
ControllerView Untroubled(const ControllerView& now) {
    // Volume members are made optimal in the baseline, so a member that is failed or offline now
    // shows up as a transition in TellLostMembers. Spares expected equal the spares present, so no
    // SparesMissing comes from a first sighting.
    ControllerView base = now;
    base.reach = Reach::Ok;
    for (VolumeView& v : base.volumes) v = Untroubled(v);
    for (DriveView& d : base.drives) {
        if (d.volume != 0) d.state = drive_state::kOptimal;
    }
    base.sparesExpected = now.hotSpares;
    return base;
}

// Used once per comparison. The order inside Tell matters: volume events fill told_ before
// TellOtherDrives reads it, and TellSpares runs last because it reads recovered_, which TellVolume
// sets.
class Story {
public:
    Story(const ControllerView& before, ControllerView& now, const CompareSettings& settings, std::vector<Event>& out)
        : before_(before), now_(now), settings_(settings), out_(out) {}

    void Tell(bool firstSight) {
        if (!firstSight) {
            // A volume counts as deleted when no volume with its id exists now, or one does but
            // with a different known wwid.
            for (const VolumeView& v : before_.volumes)
                if (!Same(v, now_.Volume(v.id))) Add("VolumeDeleted", &v, nullptr, "was deleted");
        }
        for (const VolumeView& v : now_.volumes) {
            const VolumeView* was = before_.Volume(v.id);
            // The baseline holds every current volume, so on first sight this branch runs only for
            // reused ids whose wwid differs. A new volume is measured against its own untroubled
            // form, so trouble it already has is reported once.
            if (!Same(v, was)) {
                Add("NewVolume", &v, nullptr, "was created");
                TellVolume(Untroubled(v), v, true);
            } else {
                TellVolume(*was, v, false);
            }
        }
        TellOtherDrives();
        TellSpares();
    }

private:
    static bool Same(const VolumeView& v, const VolumeView* other) {
        // A wwid of 0 on either side is treated as unknown and the id alone decides. For example,
        // wwids 0 and 5 with equal ids match, but 5 and 6 do not.
        return other != nullptr && (v.wwid == 0 || other->wwid == 0 || v.wwid == other->wwid);
    }

    // Controller index and PCI address come from the current reading. Naming a drive records its
    // key in told_, which keeps TellOtherDrives from reporting it again. The returned reference
    // lasts only until the next push into out_.
    Event& Add(const char* name, const VolumeView* v, const DriveView* d, const std::string& message) {
        Event e;
        e.name = name;
        e.severity = SeverityOf(name);
        e.controller = now_.index;
        e.pciAddress = now_.pciAddress;
        if (v != nullptr) {
            e.volumeId = v->id;
            e.volumeName = v->name;
        }
        if (d != nullptr) {
            e.drive = d->Place();
            e.serial = d->serial;
            told_.insert(d->Key());
        }
        e.message = message;
        out_.push_back(e);
        return out_.back();
    }

    static std::string VolumeText(const VolumeView& v) { return "volume " + std::to_string(v.id); }

    // A member that is no longer an online member of the volume.
    void TellLostMembers(const VolumeView& was, const VolumeView& v) {
        // Only the first matching branch fires per drive. A drive that vanished is named from the
        // earlier reading, since there is no current one. In the last branch the drive is still
        // present and in no bad state but belongs elsewhere, for example "left volume 3 and is now
        // ready".
        for (const DriveView& old : before_.drives) {
            if (old.volume != was.id) continue;
            const DriveView* d = now_.Drive(old.Key());
            if (d == nullptr) {
                Add("DriveMissing", &v, &old, "is gone from " + VolumeText(v));
            } else if (Is(d->state, drive_state::kFailed) && !Is(old.state, drive_state::kFailed)) {
                Add("DriveFailed", &v, d, "failed in " + VolumeText(v));
            } else if (Is(d->state, drive_state::kMissing) && !Is(old.state, drive_state::kMissing)) {
                Add("DriveMissing", &v, d, "is missing from " + VolumeText(v));
            } else if (Is(d->state, drive_state::kOffline) && !Is(old.state, drive_state::kOffline)) {
                Add("DriveOffline", &v, d, "is offline in " + VolumeText(v));
            } else if (d->volume != v.id && !Is(d->state, drive_state::kFailed) &&
                       !Is(d->state, drive_state::kMissing) && !Is(d->state, drive_state::kOffline)) {
                Add("DriveOffline", &v, d, "left " + VolumeText(v) + " and is now " + d->state);
            }
        }
    }

    // Reports each multiple of the step below 100 that lies in (from, to]. For example, with step
    // 20, a move from 15 to 62 gives Rebuild20, Rebuild40 and Rebuild60. Reaching 100 is left to
    // RebuildFinished, and the step is taken to be positive.
    void TellMilestones(const VolumeView& v, int from, int to) {
        const int step = settings_.rebuildStep;
        for (int m = step; m < 100; m += step) {
            if (from < m && m <= to) {
                char name[32];
                std::snprintf(name, sizeof name, "Rebuild%02d", m);
                Add(name, &v, nullptr, "rebuild " + std::to_string(m) + "% done");
            }
        }
    }

    // When the operation changes, the end of the old one and the start of the new are both
    // reported. RebuildFinished is held back when the volume is now lost, because VolumeFailed
    // says that already. A rebuild first seen at 45% gives RebuildStarted and then the milestones
    // up to 45.
    void TellOperation(const VolumeView& was, const VolumeView& v) {
        if (was.operation != v.operation) {
            if (was.operation == "rebuild" && !VolumeLost(v.state)) Add("RebuildFinished", &v, nullptr, "rebuild finished");
            if (was.operation == "consistency_check")
                Add("ConsistencyCheckFinished", &v, nullptr, "consistency check finished");
            if (v.operation == "rebuild") {
                Add("RebuildStarted", &v, nullptr, "rebuild started");
                TellMilestones(v, 0, v.progress);
            }
            if (v.operation == "consistency_check")
                Add("ConsistencyCheckStarted", &v, nullptr, "consistency check started");
        } else if (v.operation == "rebuild") {
            TellMilestones(v, was.progress, v.progress);
        }
    }

    // created is true only for a volume absent from the earlier reading. Such a volume has no
    // earlier members to lose, and coming back to optimal is not reported for it.
    void TellVolume(const VolumeView& was, const VolumeView& v, bool created) {
        if (!created) TellLostMembers(was, v);
        if (Is(v.state, "degraded") && !Is(was.state, "degraded"))
            Add("VolumeDegraded", &v, nullptr, VolumeText(v) + " is degraded");
        if (VolumeLost(v.state) && !VolumeLost(was.state))
            Add("VolumeFailed", &v, nullptr, VolumeText(v) + " is " + v.state);
        if (v.inactive && !was.inactive) Add("VolumeInactive", &v, nullptr, VolumeText(v) + " is inactive");
        for (const DriveView& d : now_.drives) {
            if (d.volume != v.id) continue;
            const DriveView* old = before_.Drive(d.Key());
            // A spare activation is a drive now in this volume that was a hot spare outside every
            // volume before.
            if (old == nullptr || !Is(old->state, drive_state::kHotSpare) || old->volume != 0) continue;
            Add("SpareActivated", &v, &d, "hot spare took a member's place in " + VolumeText(v));
            // Rebuilt onto before this reading: the spare did its work.
            if (v.health == 0) recovered_ = true;
        }
        TellOperation(was, v);
        // recovered_ lets TellSpares accept the lower spare count once redundancy is back.
        if (v.health == 0 && was.health != 0 && !created) {
            Add("VolumeOptimal", &v, nullptr, VolumeText(v) + " is optimal again");
            recovered_ = true;
        }
    }

    // Only two drive events remain here, failure and going missing, because volume-level events
    // already named member drives. Among drives that are gone, a former member or spare is
    // reported as missing and any other drive as removed.
    void TellOtherDrives() {
        for (const DriveView& d : now_.drives) {
            if (told_.count(d.Key())) continue;
            const DriveView* old = before_.Drive(d.Key());
            if (old == nullptr) {
                Add("DriveAdded", nullptr, &d, "was added (" + d.state + ")");
            } else if (Is(d.state, drive_state::kFailed) && !Is(old->state, drive_state::kFailed)) {
                Add("DriveFailed", nullptr, &d, "failed");
            } else if (Is(d.state, drive_state::kMissing) && !Is(old->state, drive_state::kMissing)) {
                Add("DriveMissing", nullptr, &d, "is missing");
            }
        }
        for (const DriveView& old : before_.drives) {
            if (told_.count(old.Key()) || now_.Drive(old.Key()) != nullptr) continue;
            if (old.volume != 0 || Is(old.state, drive_state::kHotSpare)) {
                Add("DriveMissing", nullptr, &old, "is gone (it was " + old.state + ")");
            } else {
                Add("DriveRemoved", nullptr, &old, "was removed");
            }
        }
    }

    // The expected count and the once-only flag come from the earlier reading. For example, if 2
    // spares are expected and one takes a member's place, SparesMissing is told once with "1 hot
    // spare(s), 2 ...". Later readings stay silent. After recovery with every volume optimal, 1
    // becomes the expected count. A rise in spares always raises the expected count.
    void TellSpares() {
        now_.sparesExpected = before_.sparesExpected;
        now_.sparesMissingReported = before_.sparesMissingReported;
        // A spare that took a member's place is not missing once the volume
        // holds its redundancy again: that is the count to expect from then on.
        if (recovered_ && now_.AllOptimal()) {
            now_.sparesExpected = now_.hotSpares;
            now_.sparesMissingReported = false;
        }
        if (now_.hotSpares >= now_.sparesExpected) {
            now_.sparesExpected = now_.hotSpares;
            now_.sparesMissingReported = false;
        } else if (!now_.sparesMissingReported) {
            Add("SparesMissing", nullptr, nullptr,
                std::to_string(now_.hotSpares) + " hot spare(s), " + std::to_string(now_.sparesExpected) +
                    " when every volume was last optimal");
            now_.sparesMissingReported = true;
        }
    }

    const ControllerView& before_;
    ControllerView& now_;
    const CompareSettings& settings_;
    std::vector<Event>& out_;
    std::set<std::string> told_;  // drives an event named already
    bool recovered_ = false;
};

// An event about the controller alone, with no volume or drive.
Event ControllerEvent(const char* name, const ControllerView& c, const std::string& message) {
    Event e;
    e.name = name;
    e.severity = SeverityOf(name);
    e.controller = c.index;
    e.pciAddress = c.pciAddress;
    e.message = message;
    return e;
}

// The fault code is printed as four upper-case hex digits; for example, 0x1A gives "001Ah".
std::string DownText(const ControllerView& c) {
    char text[96];
    switch (c.reach) {
        case Reach::Fault: std::snprintf(text, sizeof text, "is in FAULT state, fault code %04Xh", c.faultCode); break;
        case Reach::InReset: std::snprintf(text, sizeof text, "is held in RESET state"); break;
        default: std::snprintf(text, sizeof text, "is not responding (it may be in FAULT state or resetting)"); break;
    }
    return text;
}

// A member the firmware has taken offline may come without its place and
// serial number; it is still the drive that was there, and is named so.
void CarryIdentities(const ControllerView& before, ControllerView& now) {
    for (DriveView& d : now.drives) {
        if (d.volume == 0 || d.physDisk < 0 || d.enclosure != 0 || d.bay != 0 || !d.serial.empty()) continue;
        for (const DriveView& old : before.drives) {
            if (old.volume != d.volume || old.physDisk != d.physDisk) continue;
            d.enclosure = old.enclosure;
            d.bay = old.bay;
            d.serial = old.serial;
        }
    }
}

// Keeps what was last known of a controller that cannot be asked now.
void KeepLastKnown(const ControllerView& before, ControllerView& now) {
    now.volumes = before.volumes;
    now.drives = before.drives;
    now.hotSpares = before.hotSpares;
    now.sparesExpected = before.sparesExpected;
    now.sparesMissingReported = before.sparesMissingReported;
    now.lastEventContext = before.lastEventContext;
    now.anyEventSeen = before.anyEventSeen;
    if (now.pciAddress.empty()) now.pciAddress = before.pciAddress;
}

}  // namespace

void Compare(const ControllerView* before, ControllerView& now, const CompareSettings& settings,
             std::vector<Event>& out) {
    // wasUp is also true for a controller never seen. A gone controller is reported only on the
    // transition from not gone, never on first sight. Any other down state is reported when the
    // controller was up, unseen or gone. Moving between fault, reset and not responding reports
    // nothing. When before is null, wasUp is true, so before is read only when it is set.
    if (now.reach != Reach::Ok) {
        const bool wasUp = before == nullptr || before->reach == Reach::Ok;
        if (before != nullptr) KeepLastKnown(*before, now);
        if (now.reach == Reach::Gone) {
            if (before != nullptr && before->reach != Reach::Gone)
                out.push_back(ControllerEvent("ControllerDisappeared", now, "is gone"));
        } else if (wasUp || before->reach == Reach::Gone) {
            out.push_back(ControllerEvent("ControllerFault", now, DownText(now)));
        }
        return;
    }
    // A first sighting compares against the baseline built from this reading itself.
    if (before == nullptr) {
        const ControllerView base = Untroubled(now);
        Story(base, now, settings, out).Tell(true);
        return;
    }
    // Any earlier reach other than Ok, gone included, counts as a return.
    if (before->reach != Reach::Ok) out.push_back(ControllerEvent("ControllerReturned", now, "answers again"));
    CarryIdentities(*before, now);
    // The driver-event context is copied before Story runs, so the remembered state reaches the
    // next reading even if no event is told.
    now.lastEventContext = before->lastEventContext;
    now.anyEventSeen = before->anyEventSeen;
    Story(*before, now, settings, out).Tell(false);
}

}  // namespace monitor
