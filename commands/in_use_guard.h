// The last check before a command pulls a disk from under the host operating
// system: a volume or drive that is mounted, used as swap, held by a device
// stacked over it (LVM, device mapper, software RAID) or held open by another
// program is left alone unless the run was given --force. The usual questions
// come after the check either way; noprompt never stands for --force.
#pragma once

#include <stdint.h>

#include "lib/api/records.h"
#include "platform/common/profile_traits.h"

struct Controller;

// Commands skip the look-ups the check needs in a program that has no host
// operating system to ask.
constexpr bool kChecksDisksInUse = profile::kTraits.hostOsView;

// True when the command may go on with the volume (or drive): nothing uses
// it, or --force was given, and then a warning names the use. False after
// "QUILLARC: Volume 286 (/dev/sda) is in use: <what uses it>. Nothing was
// changed.", which a dry run prints too.
bool MayChangeVolume(Controller* controller, const VolumeInfo& volume);
bool MayChangeDrive(Controller* controller, const DeviceIdentity& drive);

// Every volume the host sees on the controller, each one in use named on its
// own line; a check that cannot read the controller's devices refuses the
// same way.
bool MayChangeEveryVolume(Controller* controller);
// The volume whose ID is id, when the host sees it; an ID that names no such
// volume is left for the command to report in its own words.
bool MayChangeVolumeWithId(Controller* controller, uint32_t id);
// The drives named by words (Encl:Bay); a word that names no drive is left
// for the command to report.
bool MayChangeDrives(Controller* controller, char* const* words, uint32_t count);
