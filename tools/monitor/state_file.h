// The last state the monitor saw, kept in one JSON file of the state
// directory so that a restart reports nothing twice and a change made while
// it was down is reported once.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/monitor/event.h"
#include "tools/monitor/view.h"

namespace monitor {

// Controllers by PCI address.
using Known = std::map<std::string, ControllerView>;

// What the monitor keeps: the controllers as last seen, and the events of
// the last reading until every destination has had them. A monitor killed
// while delivering hands those over at its next start, so that a change is
// neither lost nor, once delivered, reported again.
struct Remembered {
    Known known;
    std::vector<Event> undelivered;
};

// Reads DIR/state.json into known. No file: known empty, true. A file that
// cannot be read as the monitor's state is set aside (renamed with a
// ".corrupt" suffix) with one line in warning, and known is empty: never
// fatal. False only when the file is there but cannot be opened at all.
bool LoadState(const std::string& dir, Remembered& state, std::string& warning);

// Reads DIR/state.json as it is, changing nothing: false (known empty) when
// there is none or it is not the monitor's.
bool PeekState(const std::string& dir, Known& known);

// Writes DIR/state.json atomically (a temporary file, synced, renamed).
bool SaveState(const std::string& dir, const Remembered& state, std::string& error);

// Writes text to path through a temporary file in the same directory and a
// rename, so that a reader sees the old file or the new one, never half.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace monitor
