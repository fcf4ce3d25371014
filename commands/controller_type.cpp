#include "commands/list.h"
#include "platform/pal.h"

namespace {

struct TypeRow {
    uint16_t deviceId;
    const char* name;  // at most 9 characters: it fills a table column
};

const TypeRow kTypes[] = {
    {0x0C20, "QV3208"},  {0x0C21, "QV3216"},  {0x0C22, "QV3224"},  {0x0C23, "QV3208E"},
    {0x0C24, "QV3216E"}, {0x0C25, "QV3204"},  {0x0C26, "QV3212"},  {0x0C27, "QV3232"},
    {0x0C40, "QV3408"},  {0x0C41, "QV3416"},  {0x0C42, "QV3424"},  {0x0C43, "QV3408E"},
    {0x0C44, "QV3416E"}, {0x0C45, "QV3404"},  {0x0C46, "QV3412"},  {0x0C47, "QV3432"},
};
static_assert(sizeof kTypes / sizeof kTypes[0] == 16, "one row per supported controller");

constexpr size_t kNameBufferSize = 20;

// Every name handed out stays reachable until exit, so that nothing mistakes
// the deliberately long-lived buffers for leaks.
struct NameBuffer {
    NameBuffer* previous;
    char text[kNameBufferSize];
};
NameBuffer* g_names = nullptr;

}  // namespace

const char* GetControllerTypeName(uint32_t deviceId) {
    auto* buffer = static_cast<NameBuffer*>(PalMalloc(sizeof(NameBuffer)));
    if (buffer == nullptr) return "UNKNOWN";
    buffer->previous = g_names;
    g_names = buffer;
    const char* name = "UNKNOWN";
    for (const TypeRow& row : kTypes) {
        if (row.deviceId == deviceId) name = row.name;
    }
    PalStrCpy(buffer->text, sizeof buffer->text, name);
    return buffer->text;
}
