// A stand-in UEFI firmware for running the UEFI program on this machine:
// the boot and runtime services, console and shell services it calls, a
// PCI I/O instance per emulated controller (configuration space, BARs,
// attributes, location, buffers with device addresses of their own) whose
// register BAR is the controller's message unit, and one managing driver,
// found by its component name, that holds every controller until the
// program disconnects it. Only one instance exists at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "emu/message_unit/bus_memory.h"
#include "emu/message_unit/message_unit.h"
#include "platform/uefi/uefi.h"

namespace emu::uefi {

// How this firmware differs from a plain one, for the program's edge cases.
struct FirmwareQuirks {
    // BAR dwords of every controller (0x10 to 0x24); the register window
    // is the BAR the program should pick.
    uint32_t bars[6] = {0x0000E001, 0xFE000004, 0x00000000, 0xFD000004, 0x00000000, 0};
    uint8_t registerBar = 1;
    bool refuseDualAddressCycle = false;  // Enable with it answers EFI_UNSUPPORTED
    EFI_STATUS enableFailure = EFI_SUCCESS;  // any enable answers this
    bool noAllocateBuffer = false;        // the instance lacks AllocateBuffer/FreeBuffer
    bool noMap = false;                   // the instance lacks Map/Unmap
    uint32_t mapShortBy = 0;              // Map covers this many bytes fewer
    bool noShellParameters = false;       // only the older shell interface
    bool noShellAtAll = false;            // neither
    // The managing driver's name and the one language it answers in.
    std::string driverName = "Kelmar Corporation QVS SAS2 Driver";
    std::string driverLanguage = "en-US";
    bool noDriver = false;
    EFI_STATUS disconnectFailure = EFI_SUCCESS;
    EFI_STATUS connectFailure = EFI_SUCCESS;
};

class StandInFirmware : public BusMemory {
public:
    StandInFirmware(Emulator& emulator, const std::vector<std::string>& args, const FirmwareQuirks& quirks = {});
    ~StandInFirmware() override;

    EFI_HANDLE image();
    EFI_SYSTEM_TABLE* system() { return &system_; }

    // Console: standard output and input unless replaced.
    std::string* captureOutput = nullptr;  // text goes here instead of stdout
    std::string input;                     // keys read from here when inputFromHost is false
    bool inputFromHost = true;

    // Bytes the shell's file system still takes; a write beyond them is cut
    // short with EFI_VOLUME_FULL. Negative: no limit.
    int64_t volumeFree = -1;

    // What the program did, for tests.
    struct PageAllocation {
        size_t pages;
        bool throughPciIo;
    };
    std::vector<PageAllocation> pageAllocations;
    size_t LivePageAreas() const { return pages_.size(); }
    size_t LiveMappings() const { return mappings_.size(); }
    uint64_t EnabledAttributes(size_t adapter) const;
    bool DriverAttached(size_t adapter) const;
    size_t ConnectCalls() const { return connectCalls_; }
    std::vector<EFI_HANDLE> ControllerHandles() const;

    bool Read(uint64_t deviceAddress, void* to, size_t length) override;
    bool Write(uint64_t deviceAddress, const void* from, size_t length) override;

    // Implementation, reached from the firmware's function tables.
    struct Handle;
    struct PciFunction;
    struct ShellFile;
    static StandInFirmware& Current();
    Handle* Find(EFI_HANDLE handle);
    void* OpenOn(Handle* h, const EFI_GUID& guid);
    std::vector<Handle*> HandlesWith(const EFI_GUID& guid);
    void Attach(Handle* controller, Handle* driver);
    bool Detach(Handle* controller, Handle* driver);
    void Stall(uint64_t microseconds);
    void* AllocatePagesFor(size_t pages, bool throughPciIo);
    bool FreePagesAt(void* host);
    bool MapBuffer(void* host, size_t bytes, uint64_t* device, void** token);
    bool Unmap(void* token);
    void ConsoleText(const std::string& text);
    bool NextKey(char* c);

    const FirmwareQuirks quirks;
    size_t connectCalls_ = 0;

private:
    struct Mapping {
        uint8_t* host;
        size_t bytes;
        uint64_t device;
    };
    uint8_t* Reach(uint64_t deviceAddress, size_t length);

    Emulator& emulator_;
    std::vector<std::unique_ptr<Handle>> handles_;
    std::vector<std::unique_ptr<PciFunction>> functions_;
    Handle* imageHandle_ = nullptr;
    Handle* driverHandle_ = nullptr;
    std::map<uint8_t*, size_t> pages_;          // host area -> pages
    std::map<uint64_t, Mapping> mappings_;      // by device address
    uint64_t nextDevice_;
    std::vector<std::u16string> argStorage_;
    std::vector<CHAR16*> argv_;

    EFI_SYSTEM_TABLE system_{};
    EFI_BOOT_SERVICES boot_{};
    EFI_RUNTIME_SERVICES runtime_{};
    SIMPLE_TEXT_OUTPUT_INTERFACE conOut_{};
    SIMPLE_INPUT_INTERFACE conIn_{};
    EFI_SHELL_PROTOCOL shell_{};
    EFI_SHELL_PARAMETERS_PROTOCOL parameters_{};
    EFI_SHELL_INTERFACE shellInterface_{};
    EFI_COMPONENT_NAME2_PROTOCOL componentName_{};
    int keyEvent_ = 0;

    friend struct Services;
};

}  // namespace emu::uefi
