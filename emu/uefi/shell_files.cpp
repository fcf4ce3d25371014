// The shell's file services over host files, named relative to the
// working directory as the shell's current directory.
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "emu/uefi/stand_in_internal.h"

namespace emu::uefi {

namespace {

using File = StandInFirmware::ShellFile;

File* Of(SHELL_FILE_HANDLE handle) { return static_cast<File*>(handle); }

EFI_STATUS EFIAPI OpenFileByName(CONST CHAR16* name, SHELL_FILE_HANDLE* handle, UINT64 mode) {
    std::string path;
    for (const CHAR16* p = name; *p != 0; ++p) path += static_cast<char>(*p);
    if (path.empty()) return EFI_INVALID_PARAMETER;
    const bool write = (mode & EFI_FILE_MODE_WRITE) != 0;
    std::FILE* stream = std::fopen(path.c_str(), write ? "r+b" : "rb");
    if (stream == nullptr && write && (mode & EFI_FILE_MODE_CREATE) != 0) stream = std::fopen(path.c_str(), "w+b");
    if (stream == nullptr) return EFI_NOT_FOUND;
    *handle = new File{stream, path};
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI CloseFile(SHELL_FILE_HANDLE handle) {
    File* f = Of(handle);
    std::fclose(f->stream);
    delete f;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DeleteFile(SHELL_FILE_HANDLE handle) {
    File* f = Of(handle);
    std::fclose(f->stream);
    // A volume holds files only: a host device such as /dev/full is served
    // for writing, but never unlinked (run as root, that would remove the
    // machine's device node and leave a plain file in its place).
    struct stat named;
    const bool device = ::lstat(f->path.c_str(), &named) == 0 && (S_ISCHR(named.st_mode) || S_ISBLK(named.st_mode) ||
                                                                 S_ISFIFO(named.st_mode) || S_ISSOCK(named.st_mode));
    const bool removed = !device && ::unlink(f->path.c_str()) == 0;
    delete f;
    return removed ? EFI_SUCCESS : EFI_WARN_DELETE_FAILURE;
}

EFI_STATUS EFIAPI WriteFile(SHELL_FILE_HANDLE handle, UINTN* size, VOID* buffer) {
    File* f = Of(handle);
    int64_t& room = StandInFirmware::Current().volumeFree;
    const UINTN wanted = *size;
    const UINTN fits = room >= 0 && static_cast<uint64_t>(room) < wanted ? static_cast<UINTN>(room) : wanted;
    *size = std::fwrite(buffer, 1, fits, f->stream);
    if (room >= 0) room -= static_cast<int64_t>(*size);
    if (std::ferror(f->stream)) return EFI_DEVICE_ERROR;
    return *size < wanted ? EFI_VOLUME_FULL : EFI_SUCCESS;
}

// What the host still buffers reaches the file here, and a host file that
// cannot take it fails here as a firmware's full volume would.
EFI_STATUS EFIAPI FlushFile(SHELL_FILE_HANDLE handle) {
    return std::fflush(Of(handle)->stream) == 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

EFI_STATUS EFIAPI SetFilePosition(SHELL_FILE_HANDLE handle, UINT64 position) {
    File* f = Of(handle);
    const int moved = position == 0xFFFFFFFFFFFFFFFFull ? std::fseek(f->stream, 0, SEEK_END)
                                                        : std::fseek(f->stream, static_cast<long>(position), SEEK_SET);
    return moved == 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

}  // namespace

void InstallShell(EFI_SHELL_PROTOCOL& shell) {
    shell.OpenFileByName = OpenFileByName;
    shell.CloseFile = CloseFile;
    shell.DeleteFile = DeleteFile;
    shell.WriteFile = WriteFile;
    shell.FlushFile = FlushFile;
    shell.SetFilePosition = SetFilePosition;
}

}  // namespace emu::uefi
