#include "platform/uefi/entry.h"

#include "frontend/entry.h"
#include "platform/pal.h"
#include "platform/uefi/firmware_drivers.h"

namespace uefi {

Firmware g_firmware = {nullptr, nullptr, nullptr};

namespace {

EFI_GUID* Guid(const EFI_GUID& guid) { return const_cast<EFI_GUID*>(&guid); }

// The shell's arguments: the current shell's parameters protocol, else the
// older shell's interface.
bool ShellArguments(CHAR16*** argv, UINTN* argc) {
    EFI_BOOT_SERVICES* bs = g_firmware.boot;
    EFI_SHELL_PARAMETERS_PROTOCOL* parameters = nullptr;
    if (!Failed(bs->OpenProtocol(g_firmware.image, Guid(kShellParametersProtocol),
                                 reinterpret_cast<void**>(&parameters), g_firmware.image, nullptr,
                                 EFI_OPEN_PROTOCOL_GET_PROTOCOL))) {
        *argv = parameters->Argv;
        *argc = parameters->Argc;
        return true;
    }
    EFI_SHELL_INTERFACE* shell = nullptr;
    if (!Failed(bs->OpenProtocol(g_firmware.image, Guid(kShellInterfaceProtocol), reinterpret_cast<void**>(&shell),
                                 g_firmware.image, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL))) {
        *argv = shell->Argv;
        *argc = shell->Argc;
        return true;
    }
    return false;
}

// Each argument keeps the low byte of every character.
char* Narrowed(const CHAR16* wide) {
    size_t n = 0;
    while (wide[n] != 0) ++n;
    auto* text = static_cast<char*>(PalMalloc(n + 1));
    if (text == nullptr) return nullptr;
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(wide[i] & 0xFF);
    return text;
}

}  // namespace

int RunProgram(EFI_HANDLE image, EFI_SYSTEM_TABLE* system) {
    g_firmware = Firmware{image, system, system->BootServices};
    CHAR16** wideArgs = nullptr;
    UINTN argc = 0;
    if (!ShellArguments(&wideArgs, &argc)) {
        system->ConOut->OutputString(system->ConOut, Text(u"\r\nGetting Shell params did NOT work: \r\n"));
        return -1;
    }
    // The program may reorder its argument vector (global options are taken
    // out of it), so the strings are freed through a copy of the pointers.
    auto** owned = static_cast<char**>(PalMalloc(2 * (argc + 1) * sizeof(char*)));
    if (owned == nullptr) return 1;
    char** argv = owned + argc + 1;
    int status = 1;
    UINTN made = 0;
    for (; made < argc; ++made) {
        owned[made] = Narrowed(wideArgs[made]);
        if (owned[made] == nullptr) break;
        argv[made] = owned[made];
    }
    if (made == argc) {
        argv[argc] = nullptr;
        // The controllers' own driver stands aside while the program drives
        // them.
        status = QuillarcMain(static_cast<uint32_t>(argc), argv, {DetachControllerDrivers, ReattachControllerDrivers});
    }
    for (UINTN i = 0; i < made; ++i) PalFree(owned[i]);
    PalFree(owned);
    return status;
}

}  // namespace uefi
