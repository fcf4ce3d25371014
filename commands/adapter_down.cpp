#include "commands/adapter_down.h"

#include "platform/pal.h"

namespace {

struct DownWording {
    uint32_t state;
    const char* word;    // JSON
    const char* reason;  // the line's end, after the index
};

// Without a controller state to read (the driver shows none), an adapter
// that let a request go unanswered is only known not to respond; it is
// never claimed to be in FAULT.
constexpr DownWording kDownWordings[] = {
    {kAdapterNotResponding, "not_responding", "is not responding (it may be in FAULT state or resetting)!"},
    {kAdapterFault, "fault", "is in FAULT state"},
    {kAdapterInReset, "reset", "is held in RESET state!"},
};

const DownWording* WordingOf(uint32_t index, AdapterState* seen) {
    AdapterState state{};
    if (QvsLib2GetAdapterState(index, nullptr, &state) != kQvsOk) return nullptr;
    if (seen != nullptr) *seen = state;
    for (const DownWording& w : kDownWordings) {
        if (w.state == state.state) return &w;
    }
    return nullptr;
}

}  // namespace

bool ReportAdapterDown(uint32_t index) {
    AdapterState state{};
    const DownWording* w = WordingOf(index, &state);
    if (w == nullptr) return false;
    PalPrintf("QUILLARC: Controller at index %d %s", static_cast<int>(index), w->reason);
    if (state.state == kAdapterFault) PalPrintf(", fault code %04xh!", state.faultCode);
    PalPrintf("\n");
    return true;
}

void WriteJsonControllerState(JsonWriter& out, uint32_t index, bool unreadable) {
    AdapterState state{};
    const DownWording* w = WordingOf(index, &state);
    const char* word = unreadable ? "unreadable" : "ok";
    if (w != nullptr) word = w->word;
    out.Field("state", word);
    out.Key("fault_code");
    if (w != nullptr && state.state == kAdapterFault) {
        out.Uint(state.faultCode);
    } else {
        out.Null();
    }
}
