// What each command prints about itself: the text shown when its arguments
// are wrong, and its HELP text. Both are kept as the program has always
// printed them, byte for byte; where the two differ, each is right for its
// place.
#pragma once

namespace usage {
extern const char kActivate[];
extern const char kConstChk[];
extern const char kCreate[];
extern const char kDelete[];
extern const char kDeleteVolume[];
extern const char kDisplay[];
extern const char kHotSpare[];
extern const char kLocate[];
extern const char kLogIr[];
extern const char kSetOffline[];
extern const char kSetOnline[];
extern const char kStatus[];
extern const char kMfgPage[];
extern const char kBootIr[];
extern const char kAltBootIr[];
extern const char kBootEncl[];
extern const char kAltBootEncl[];
}  // namespace usage

namespace help {
extern const char kDisplay[];
extern const char kCreate[];
extern const char kDelete[];
extern const char kDeleteVolume[];
extern const char kHotSpare[];
extern const char kStatus[];
extern const char kSetOffline[];
extern const char kSetOnline[];
extern const char kConstChk[];
extern const char kActivate[];
extern const char kLocate[];
extern const char kLogIr[];
extern const char kBootIr[];
extern const char kBootEncl[];
extern const char kAltBootIr[];
extern const char kAltBootEncl[];
extern const char kMfgPage[];
}  // namespace help
