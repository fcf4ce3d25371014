// The stand-in firmware's records behind its opaque handles.
#pragma once

#include <cstring>

#include "emu/pci/config_space.h"
#include "emu/uefi/stand_in_firmware.h"

namespace emu::uefi {

inline bool SameGuid(const EFI_GUID& a, const EFI_GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct StandInFirmware::Handle {
    struct Protocol {
        EFI_GUID guid;
        void* interface;
    };
    std::vector<Protocol> protocols;
    std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> opens;  // of the PCI I/O protocol
    PciFunction* function = nullptr;                          // a controller's
};

// One controller's PCI I/O instance; the protocol comes first so the
// instance is found from the pointer the program passes back.
struct StandInFirmware::PciFunction {
    EFI_PCI_IO_PROTOCOL io{};
    StandInFirmware* firmware = nullptr;
    size_t index = 0;
    PciConfigSpace config = {};
    uint64_t attributes = 0;
    std::unique_ptr<MessageUnit> unit;
    PciIdentity identity;
    Handle* handle = nullptr;
};

struct StandInFirmware::ShellFile {
    std::FILE* stream;
    std::string path;
};

// Fills the PCI I/O function table.
void InstallPciIo(EFI_PCI_IO_PROTOCOL& io, const FirmwareQuirks& quirks);
// Fills the shell's function tables.
void InstallShell(EFI_SHELL_PROTOCOL& shell);

}  // namespace emu::uefi
