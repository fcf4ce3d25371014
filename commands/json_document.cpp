#include "commands/json_document.h"

#include "commands/json_buffer.h"
#include "commands/run_options.h"
#include "platform/pal.h"

namespace {

constexpr char kCaptured = 'c';
constexpr char kError = 'e';
constexpr char kWarning = 'w';
constexpr char kInfo = 'i';

JsonRunState* g_run = nullptr;
// Where a command's data goes outside a JSON run.
JsonWriter g_discard(JsonSink{nullptr, nullptr}, JsonWriter::Start::InObject);

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void AddRecord(char severity, const char* text, size_t length) {
    // Blank lines and layout around a message carry nothing.
    while (length > 0 && IsBlank(text[0])) {
        ++text;
        --length;
    }
    while (length > 0 && IsBlank(text[length - 1])) --length;
    if (length == 0) return;
    g_run->messages.Append(&severity, 1);
    g_run->messages.Append(text, length);
    g_run->messages.Append("", 1);
}

void FlushPending() {
    // Captured texts come NUL-terminated, so none holds a NUL that would cut
    // its record short.
    JsonBuffer& pending = g_run->pending;
    AddRecord(kCaptured, pending.Data(), pending.Size());
    pending.Clear();
}

// One message per print that ends a line: a usage text printed at once stays
// one message, a line printed in pieces is joined first.
void CaptureText(const char* text) {
    if (g_run == nullptr) return;
    const size_t n = PalStrLen(text);
    g_run->pending.Append(text, n);
    if (n > 0 && text[n - 1] == '\n') FlushPending();
}

bool StartsWith(const char* text, const char* prefix) {
    while (*prefix != '\0' && *text == *prefix) {
        ++text;
        ++prefix;
    }
    return *prefix == '\0';
}

// Printed texts whose severity their opening words tell, whatever the
// outcome: a note that the command is working is no error when it fails.
// The UEFI program's notes that it takes each controller from its firmware
// driver and hands it back belong to every run, failed or not (their
// failures are texts of their own).
struct SeverityByPrefix {
    const char* prefix;
    const char* severity;
};
constexpr SeverityByPrefix kSeverityByPrefix[] = {
    {"WARNING", "warning"},
    {"NOTE", "info"},
    {"Please wait", "info"},
    {"Disconnecting the EFI Driver.", "info"},
    {"QUILLARC: Reconnecting the EFI Driver.", "info"},
};

const char* SeverityWord(char letter, const char* text, bool failed) {
    switch (letter) {
        case kError: return "error";
        case kWarning: return "warning";
        case kInfo: return "info";
        default: break;
    }
    for (const SeverityByPrefix& row : kSeverityByPrefix) {
        if (StartsWith(text, row.prefix)) return row.severity;
    }
    return failed ? "error" : "info";
}

// Standard output in pieces small enough for every build's formatter.
JsonSink ConsoleSink() {
    return JsonSink{[](void*, const char* bytes, size_t count) {
                        constexpr size_t kPiece = 200;
                        for (size_t done = 0; done < count; done += kPiece) {
                            const size_t n = count - done < kPiece ? count - done : kPiece;
                            PalPrintf("%.*s", static_cast<int>(n), bytes + done);
                        }
                    },
                    nullptr};
}

void WriteMessages(JsonWriter& out, bool failed) {
    out.Key("messages");
    out.BeginArray();
    const char* record = g_run->messages.Data();
    const char* end = record + g_run->messages.Size();
    // Out of memory, the last record may be cut: each text is looked for
    // within the buffer only, and one without its end is left out.
    while (record != nullptr && end - record >= 2) {
        const char* text = record + 1;
        const char* stop = text;
        while (stop < end && *stop != '\0') ++stop;
        if (stop == end) break;
        out.BeginObject();
        out.Field("severity", SeverityWord(record[0], text, failed));
        out.Key("text");
        out.Bytes(text, static_cast<size_t>(stop - text));
        out.EndObject();
        record = stop + 1;
    }
    if (g_run->messages.Failed()) {
        out.BeginObject();
        out.Field("severity", "error");
        out.Field("text", "QUILLARC: Messages were lost: out of memory.");
        out.EndObject();
    }
    out.EndArray();
}

void WriteHeader(JsonWriter& out, int exitStatus) {
    out.Key("quillarc");
    out.BeginObject();
    out.Field("version", g_run->version);
    out.Key("json_format_version");
    out.BeginArray();
    out.Uint(1);
    out.Uint(2);
    out.EndArray();
    out.Key("argv");
    out.BeginArray();
    if (!g_run->arguments.Failed()) out.Splice(g_run->arguments.Data(), g_run->arguments.Size());
    out.EndArray();
    out.Key("exit_status");
    out.Int(exitStatus);
    out.EndObject();
}

void WriteResult(JsonWriter& out, int exitStatus) {
    out.Key("result");
    out.BeginObject();
    out.Key("command");
    if (g_run->command != nullptr) {
        out.String(g_run->command);
    } else {
        out.Null();
    }
    out.Key("controller");
    if (g_run->hasController) {
        out.Uint(g_run->controller);
    } else {
        out.Null();
    }
    out.FieldBool("success", exitStatus == 0);
    out.FieldBool("dry_run", IsDryRun());
    out.EndObject();
}

}  // namespace

void JsonBeginRun(JsonRunState& state, uint32_t argc, char* const* argv, const char* version) {
    PalSetOutputSink(CaptureText);
    g_run = &state;
    g_run->version = version;
    g_run->dataWriter = JsonWriter(g_run->data.Sink(), JsonWriter::Start::InObject);
    JsonWriter arguments(g_run->arguments.Sink(), JsonWriter::Start::InArray);
    for (uint32_t i = 1; i < argc; ++i) arguments.String(argv[i]);
}

JsonWriter& JsonData() {
    return g_run != nullptr ? g_run->dataWriter : g_discard;
}

void JsonAddMessage(JsonSeverity severity, const char* text) {
    if (g_run == nullptr) return;
    static const char kLetters[] = {kError, kWarning, kInfo};
    AddRecord(kLetters[static_cast<int>(severity)], text, PalStrLen(text));
}

void JsonNoteCommand(const char* word, const uint32_t* controllerIndex) {
    if (g_run == nullptr) return;
    g_run->command = word;
    g_run->hasController = controllerIndex != nullptr;
    if (controllerIndex != nullptr) g_run->controller = *controllerIndex;
}

void JsonDropConsoleText(bool drop) {
    if (g_run == nullptr) return;
    PalSetOutputSink(drop ? [](const char*) {} : CaptureText);
}

int JsonFinishRun(int exitStatus) {
    PalSetOutputSink(nullptr);
    if (g_run == nullptr) return exitStatus;
    FlushPending();
    JsonWriter& data = g_run->dataWriter;
    data.CloseAll();
    const bool dataUsable = !data.Broken() && !g_run->data.Failed() && !g_run->arguments.Failed();
    if (!dataUsable) {
        JsonAddMessage(JsonSeverity::Error, "QUILLARC: The JSON document could not be completed.");
        exitStatus = 1;
    }
    JsonWriter out(ConsoleSink());
    out.BeginObject();
    WriteHeader(out, exitStatus);
    WriteMessages(out, exitStatus != 0);
    if (dataUsable) out.Splice(g_run->data.Data(), g_run->data.Size());
    WriteResult(out, exitStatus);
    out.EndObject();
    PalPrintf("\n");
    g_run = nullptr;
    return exitStatus;
}
