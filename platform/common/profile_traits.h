// What shared code does differently per program, as values of one record.
// Each program has its record below; QUILLARC_PROFILE picks the build's, so
// the code that reads a value reads the same in every build. Behaviour that
// only one platform has is a hook that platform fills in (frontend/entry.h).
#pragma once

#include "platform/common/build_profile.h"

struct ProfileTraits {
    // Printed before the common message when the library cannot start.
    const char* libraryStartFailure;
    // At exit the library gives back every buffer the controllers know, so
    // that their own firmware driver can take them over again.
    bool releaseLibraryAtExit;
    // A background operation's progress as a whole percent: the firmware's
    // formatting has no floating point.
    bool integerPercent;
    // Devices carry the host's bus/target numbers; without an operating
    // system there is no host numbering and every device sits at 0/0.
    bool hostDeviceNumbers;
    // An adapter's PCI segment goes into its record; DOS has no segments.
    bool pciSegments;
    // Every adapter is scanned at discovery; the direct programs scan each
    // when its information is first asked for, once it is brought up.
    bool scanAtDiscovery;
    // An operating system holds the disks: volumes and drives have its
    // device names, and what it uses is not to be destroyed unasked.
    bool hostOsView;
};

namespace profile {

// Start failure, release at exit, integer percent, host device numbers, PCI
// segments, scan at discovery, host OS view.
constexpr ProfileTraits kLinuxTraits{nullptr, false, false, true, false, true, true};
constexpr ProfileTraits kUefiTraits{"\nFailed in QvsLib2Init \n", true, true, false, true, false, false};
constexpr ProfileTraits kDosTraits{nullptr, false, false, false, false, false, false};

inline constexpr const ProfileTraits& kTraits = kLinux ? kLinuxTraits : kUefi ? kUefiTraits : kDosTraits;

}  // namespace profile
