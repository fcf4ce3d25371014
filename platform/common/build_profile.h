// Which of the three programs a compilation belongs to. The build sets
// QUILLARC_PROFILE to one of the values below for every core source; no
// other macro says which program is being built.
#pragma once

#define QUILLARC_PROFILE_LINUX 1
#define QUILLARC_PROFILE_UEFI 2
#define QUILLARC_PROFILE_DOS 3

#ifndef QUILLARC_PROFILE
#error "QUILLARC_PROFILE is not set: the build names the program (linux, uefi or dos) for every core source"
#endif

// The UEFI and DOS programs drive the controller's message unit themselves:
// no driver, no control nodes, and an adapter record without the host name.
#define QUILLARC_PROFILE_DIRECT (QUILLARC_PROFILE == QUILLARC_PROFILE_UEFI || QUILLARC_PROFILE == QUILLARC_PROFILE_DOS)

namespace profile {
constexpr bool kLinux = QUILLARC_PROFILE == QUILLARC_PROFILE_LINUX;
constexpr bool kUefi = QUILLARC_PROFILE == QUILLARC_PROFILE_UEFI;
constexpr bool kDos = QUILLARC_PROFILE == QUILLARC_PROFILE_DOS;
constexpr bool kDirect = kUefi || kDos;
static_assert(kLinux + kUefi + kDos == 1, "QUILLARC_PROFILE names exactly one program");
}  // namespace profile
