// The machine-readable run (--json): standard output carries exactly one
// JSON document, written when the run ends,
//   {"quillarc": {...}, "messages": [...], <command data>, "result": {...}}
// Everything the program would print meanwhile is captured through the
// Pal output sink and becomes the document's messages, so no command needs
// a second, JSON form of its error texts; commands that have data of their
// own write it through JsonData().
#pragma once

#include <stdint.h>

#include "commands/json_buffer.h"
#include "commands/json_writer.h"

// What a JSON run gathers; it lives in the program's entry for the whole run.
struct JsonRunState {
    JsonBuffer arguments;  // the argv array, already JSON
    JsonBuffer messages;   // records: a severity letter, the text, a NUL
    JsonBuffer pending;    // captured text not yet ended by a line end
    JsonBuffer data;
    JsonWriter dataWriter{JsonSink{nullptr, nullptr}, JsonWriter::Start::InObject};
    const char* version = "";
    const char* command = nullptr;
    uint32_t controller = 0;
    bool hasController = false;
};

// Starts the run: output capture on, the arguments recorded as typed (before
// any option is taken or a command lowers a word in place).
void JsonBeginRun(JsonRunState& state, uint32_t argc, char* const* argv, const char* version);

// While a command writes a text report into a file (DISPLAY with a file
// name), what it also prints on the console is not a message: dropped.
void JsonDropConsoleText(bool drop);

// The command data: members of the document's top-level object.
JsonWriter& JsonData();

enum class JsonSeverity { Error, Warning, Info };
// A message of the program's own, with a known severity. Captured console
// text is judged when the run ends: a line starting "WARNING" is a warning,
// "NOTE" is information, and any other is an error in a failed run and
// information in a successful one.
void JsonAddMessage(JsonSeverity severity, const char* text);

// The command word and controller (null for none) the run's result block
// names.
void JsonNoteCommand(const char* word, const uint32_t* controllerIndex);

// Ends the run: capture off, the document written to standard output.
// Returns the exit status, which becomes 1 if the document could not be
// completed.
int JsonFinishRun(int exitStatus);
