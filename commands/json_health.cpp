#include "commands/json_health.h"

#include "commands/device_entries.h"
#include "commands/json_buffer.h"
#include "commands/json_values.h"
#include "commands/json_writer.h"
#include "commands/volume_health.h"
#include "commands/controller.h"
#include "commands/object_walk.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pages.h"

namespace {

const char* const kHealthWords[] = {"optimal", "degraded", "failed"};

struct Tally {
    Health health = Health::Optimal;
    uint32_t volumes = 0;
    bool unreadable = false;  // a volume or member could not be read
};

void Worsen(Tally& tally, Health health) {
    if (static_cast<int>(health) > static_cast<int>(tally.health)) tally.health = health;
}

// Writes one volume's causes (as an element of "volumes") and its sick
// members into drives; returns whether anything was wrong.
bool JudgeVolumeAndMembers(JsonWriter& volumesOut, JsonWriter& drivesOut, const VolumeInfo& v, Tally& tally) {
    const VolumeVerdict verdict = JudgeVolume(v.status);
    Worsen(tally, verdict.health);
    bool sick = verdict.cause != nullptr;
    uint32_t sickMembers = 0;
    ForEachMember(v, [&](const MemberStep& step) {
        const PhysDiskInfo* member = step.record;
        if (member == nullptr) {
            // A member that cannot be read is not an online one.
            tally.unreadable = true;
            return true;
        }
        if (MemberHealthy(member->member)) return true;
        Worsen(tally, Health::Degraded);
        ++sickMembers;
        drivesOut.BeginObject();
        drivesOut.Field("volume_id", v.devHandle);
        WriteMemberLocation(drivesOut, member->identity);
        WriteStateFromText(drivesOut, "state", MemberStateText(member->member));
        drivesOut.EndObject();
        return true;
    });
    if (!sick && sickMembers == 0) return false;
    volumesOut.BeginObject();
    volumesOut.Field("id", v.devHandle);
    WriteVolumeState(volumesOut, v.status);
    volumesOut.Key("cause");
    if (verdict.cause != nullptr) {
        volumesOut.String(verdict.cause);
    } else {
        volumesOut.String("member_not_online");
    }
    volumesOut.Field("members_not_online", sickMembers);
    volumesOut.EndObject();
    return true;
}

}  // namespace

bool WriteHealth(JsonWriter& out, Controller* c) {
    uint32_t count = 0;
    if (!CountVolumes(&c->adapter.adapterKey, &count).Complete()) {
        out.Key("health");
        out.Null();
        out.Key("health_causes");
        out.Null();
        return false;
    }
    // The two lists are written apart and placed after the verdict, which is
    // known only once every volume was seen.
    JsonListSection volumes;
    JsonListSection drives;
    Tally tally;
    ForEachVolume(&c->adapter.adapterKey, count, [&](const VolumeStep& step) {
        if (step.record == nullptr) {
            tally.unreadable = true;
        } else {
            ++tally.volumes;
            JudgeVolumeAndMembers(volumes.Entries(), drives.Entries(), *step.record, tally);
        }
        return true;
    });
    out.Key("health");
    const bool judged = !tally.unreadable && !volumes.Failed() && !drives.Failed();
    if (!judged) {
        // A volume that cannot be read cannot be called healthy.
        out.Null();
    } else {
        out.String(kHealthWords[static_cast<int>(tally.health)]);
    }
    out.Key("health_causes");
    out.BeginObject();
    out.Field("volume_count", count);
    volumes.WriteTo(out, "volumes", judged);
    drives.WriteTo(out, "drives", judged);
    out.EndObject();
    return judged;
}
