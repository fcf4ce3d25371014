// What the interposer's files share: the C library's own functions behind
// the ones served here, the emulator the process runs against, and how a
// relative path is anchored.
#pragma once

#include <dlfcn.h>

#include <memory>
#include <string>

#include "emu/emu.h"

namespace emu {

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The installed emulator, or the one the environment describes (built on
// first use); null when that cannot be built.
std::shared_ptr<Emulator> CurrentEmulator();

// The program sees only EIO when its topology or state cannot be used; the
// reason goes to standard error, once, however many requests fail after it.
void ReportSetupFailure(const std::string& reason);

// The directory a relative path starts from: the working directory, or the
// one `dirfd` was opened on.
bool BaseDirectory(int dirfd, std::string& dir);

// The host's view of the mapped disks (host_view_files.cpp). An open of one
// of its paths is answered here: true with `result` (a descriptor, or -1 with
// errno); false leaves the path to the C library.
bool OpenHostView(int dirfd, const char* path, int flags, int& result);
// Counts one access to the view (a path it serves) and says whether it is
// the one QUILLARC_EMU_HOST_VIEW_FAIL makes fail with EIO.
bool HostViewAccessFails(const char* call, const std::string& path);
// The next use builds the view again (a new emulator was installed).
void ForgetHostView();

}  // namespace emu
