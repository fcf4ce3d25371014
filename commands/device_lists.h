// Drive addressing by Encl:Bay, over process-wide lists of devices, hot
// spares and member disks that each lookup rebuilds and exit releases.
#pragma once

#include <stdint.h>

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

int PopulateDeviceInfoList(Controller* controller);
int PopulateHotSpareInfoList(Controller* controller);
int PopulatePhysDiskInfoList(Controller* controller);

// 1 with a copy of the record when a drive sits at text's Encl:Bay.
int GetDeviceInfoFromEncBayNum(Controller* controller, const char* text, DeviceInfo* out);
// The same look-up without a word on the console, for a check that runs
// before the command reads its arguments in its own words. Unread when the
// controller's list of drives could not be read.
enum class DriveLookup { Found, NotFound, Unread };
DriveLookup FindDeviceAt(Controller* controller, const char* text, DeviceInfo* out);
int GetHotSpareInfoFromEncBayNum(Controller* controller, const char* text, HotSpareInfo* out);
int GetPhysDiskInfoFromEncBayNum(Controller* controller, const char* text, PhysDiskInfo* out);

void ReleaseDeviceLists();
