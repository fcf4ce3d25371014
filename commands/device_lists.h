// Drive addressing by Encl:Bay: the text's two numbers, and the drive that
// sits there.
#pragma once

#include <stdint.h>

#include "commands/object_walk.h"
#include "lib/api/records.h"

struct Controller;

constexpr uint32_t kEnclBayForm = 1;
constexpr uint32_t kDeviceListCapacity = 512;
constexpr uint32_t kHotSpareListCapacity = 8;
constexpr uint32_t kPhysDiskListCapacity = 512;

// 1 when text is a valid Encl:Bay pair; otherwise 0 after printing why.
// encl and bay are written on every return.
int ParseEnclBay(Controller* controller, const char* text, uint32_t type, uint32_t* encl, uint32_t* bay);
// The same reading without a word on the console: false when text is no
// Encl:Bay pair.
bool ReadEnclBay(const char* text, uint32_t* encl, uint32_t* bay);
// The drive argument of a command that names one drive: false, after the
// reason, "Invalid parameter for drive identification." and the command's
// usage, when it is no Encl:Bay pair. leaving is the diagnostic line the
// command has always shown then.
bool ParseDriveArgument(Controller* controller, const char* text, const char* usage, const char* leaving,
                        uint32_t* encl, uint32_t* bay);
// True when text has the colon of an Encl:Bay pair (other forms are not
// taken).
bool HasColon(const char* text);

// The drive at text's Encl:Bay among the controller's devices (disks only),
// its hot spares, or the members of its enabled volumes, read anew through
// the one walk at each look-up. Found with a copy of the record; Absent when
// no such drive is there (or text names no place, after the parser's
// message); Unknown, after the line saying what could not be read, when the
// list could not be read: the caller then fails without a word of its own
// about the drive.
Seen GetDeviceInfoFromEncBayNum(Controller* controller, const char* text, DeviceInfo* out);
Seen GetHotSpareInfoFromEncBayNum(Controller* controller, const char* text, HotSpareInfo* out);
Seen GetPhysDiskInfoFromEncBayNum(Controller* controller, const char* text, PhysDiskInfo* out);
// The device look-up without a word on the console, for a check that runs
// before the command reads its arguments in its own words; result says what
// could not be read when Unknown.
Seen FindDeviceAt(Controller* controller, const char* text, DeviceInfo* out, WalkResult* result);
