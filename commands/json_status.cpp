// STATUS in JSON mode: every volume's state and background operation, with
// its progress, and the health summary.
#include "commands/background_op.h"
#include "commands/json_buffer.h"
#include "commands/json_commands.h"
#include "commands/json_document.h"
#include "commands/json_health.h"
#include "commands/json_values.h"
#include "commands/status.h"
#include "commands/controller.h"
#include "commands/object_walk.h"
#include "lib/api/qvslib2.h"
#include "platform/pal.h"

namespace {

// "operation", in the order of BackgroundOp.
const char* const kOperationWords[] = {"synchronize", "consistency_check", "online_capacity_expansion",
                                       "background_init", "none"};
static_assert(sizeof kOperationWords / sizeof kOperationWords[0] == kBackgroundOpCount, "one word per operation");

// Done share in hundredths of a percent, rounded to the nearest, in integers
// so that every build (the UEFI one has no floating point) gives the same.
uint64_t PercentHundredths(uint64_t total, uint64_t remaining) {
    const uint64_t done = remaining < total ? total - remaining : 0;
    constexpr uint64_t kScale = 10000;
    if (total <= static_cast<uint64_t>(-1) / kScale) return (done * kScale + total / 2) / total;
    const uint64_t unit = total / kScale;
    return done / unit > kScale ? kScale : done / unit;
}

// False when the progress figures cannot be right (an operation runs on an
// enabled volume with a total of 0), as the text report judges them.
bool WriteVolume(JsonWriter& out, const Controller* c, uint32_t index, const VolumeInfo& v) {
    const VolumeStatus& s = v.status;
    const BackgroundOp operation = CurrentBackgroundOp(s);
    out.BeginObject();
    out.Field("index", index + 1);
    out.Field("id", v.devHandle);
    out.Field("operation", kOperationWords[static_cast<int>(operation)]);
    out.FieldBool("enabled", s.enabled != 0);
    WriteVolumeState(out, s);
    WriteHexOrNull(out, "wwid", v.wwid);
    out.FieldBool("quiesced", s.quiesced != 0);
    out.Key("progress");
    const bool runs = operation != BackgroundOp::None;
    bool sane = true;
    if (runs && s.totalBlocks != 0) {
        out.BeginObject();
        out.Field("total_blocks", s.totalBlocks);
        out.Field("remaining_blocks", s.blocksRemaining);
        out.Key("percent_complete");
        out.Hundredths(PercentHundredths(s.totalBlocks, s.blocksRemaining));
        out.EndObject();
    } else {
        out.Null();
        if (runs && s.enabled) {
            PalPrintf("%s: bad indicator data received from controller! total blocks = %lld\n", "QUILLARC",
                      static_cast<long long>(s.totalBlocks));
            sane = false;
        }
    }
    WriteOsDevice(out, c, v.bus, v.target);
    out.EndObject();
    return sane;
}

}  // namespace

int JsonStatus(Controller* c, uint32_t argc, char** /*argv*/, int /*noprompt*/) {
    if (!StatusArgumentsFit(argc)) return 0;
    uint32_t count = 0;
    if (!CountVolumes(&c->adapter.adapterKey, &count).Complete()) return 0;
    if (count == 0) PalPrintf("%s: there are no IR volumes on the controller!\n", "QUILLARC");
    JsonWriter& out = JsonData();
    JsonListSection volumes;
    // The list ends before a volume that cannot be read, and after one whose
    // progress figures cannot be right.
    bool ok = true;
    ForEachVolume(&c->adapter.adapterKey, count, [&](const VolumeStep& step) {
        ok = step.record != nullptr && WriteVolume(volumes.Entries(), c, step.index, *step.record);
        return ok;
    });
    volumes.WriteTo(out, "volumes", ok);
    const bool judged = WriteHealth(out, c);
    return ok && judged ? 1 : 0;
}
