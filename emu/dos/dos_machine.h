// A stand-in for the machine a DOS program runs on under a DPMI extender:
// the BIOS area with a BIOS32 service directory and a protected-mode PCI
// BIOS that finds the emulated controllers, the DPMI services the program
// uses, page tables that scatter its heap over physical memory, and a DOS
// clock that advances only as the program reads it. The program's memory is
// this process's own memory; linear addresses are its pointers plus the data
// segment's base, and the controllers' message units reach it by physical
// address through the page tables.
//
// Built for 32-bit programs only (pointers must fit a linear address).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "emu/emu.h"
#include "emu/message_unit/bus_memory.h"
#include "emu/message_unit/message_unit.h"
#include "platform/dos/machine.h"

namespace emu {

// What the machine can get wrong, for the program's error paths.
struct DosFaults {
    bool noDirectory = false;     // no BIOS32 service directory in the BIOS area
    bool badChecksum = false;     // the directory is there with a wrong sum
    bool pagingOff = false;       // CR0 reports paging off
    bool pageNotPresent = false;  // every page-table entry of the heap lacks the present bit
    std::set<size_t> mapFailures; // DPMI 0x0800 refuses these adapters' windows (topology indexes)
};
// QUILLARC_EMU_DOS_FAULTS: comma-separated no-directory, bad-checksum,
// paging-off, page-not-present, map-failure:N. Throws TopologyError for
// anything else.
DosFaults DosFaultSetting(const char* text);

class DosMachine : public BusMemory {
public:
    DosMachine(Emulator& emulator, DosFaults faults);
    ~DosMachine() override;

    // The machine the program's Machine* calls reach (the last one made).
    static DosMachine* Current();

    uint8_t Read8(uint32_t linear);
    uint32_t Read32(uint32_t linear);
    void Write32(uint32_t linear, uint32_t value);
    void FarCall(uint32_t entry, MachineRegisters& r);
    void Interrupt(uint8_t vector, MachineRegisters& r);
    uint32_t Cr0() const;
    uint16_t DataSelector() const { return kDataSelector; }

    bool Read(uint64_t physical, void* to, size_t length) override;
    bool Write(uint64_t physical, const void* from, size_t length) override;

    // Test controls and observations.
    MessageUnit& Unit(size_t adapter) { return *units_.at(adapter); }
    // Where the first DOS time reading falls (ms since midnight).
    void SetTimeOfDay(uint32_t msSinceMidnight);
    uint64_t NowUs() const { return nowUs_; }
    uint64_t TimeReadings() const { return timeReadings_; }
    // Physical address of an adapter's register window (BAR flag bits apart).
    uint32_t RegisterBase(size_t adapter) const;
    // Overrides an adapter's BAR dword 0x14 (flag bits included) and 0x18.
    void SetRegisterBar(size_t adapter, uint32_t low, uint32_t high);
    // Linear page -> physical page overrides, to lay out runs at will.
    void MapPage(uint32_t linearPage, uint32_t physicalPage);
    std::vector<uint32_t> lockedSizes;  // every DPMI 0x0600 size, in order
    size_t LockedRegions() const { return locks_.size(); }
    struct MappedWindow {
        uint32_t linear;
        uint32_t physical;
        uint32_t size;
    };
    const std::vector<MappedWindow>& Windows() const { return windows_; }

    static constexpr uint32_t kSegmentBase = 0x00400000;
    static constexpr uint16_t kDataSelector = 0x00A7;

private:
    struct Function;
    struct Region {
        uint32_t linear;
        uint32_t size;
    };

    void BuildBiosArea();
    void BuildFunctions();
    void Bios32Service(MachineRegisters& r);
    void PciBios(MachineRegisters& r);
    void Dos(MachineRegisters& r);
    void Dpmi(MachineRegisters& r);
    uint32_t PageEntry(uint32_t linearPage) const;
    uint32_t LinearPageOf(uint32_t physicalPage) const;
    uint8_t* Reach(uint64_t physical, size_t length);
    void Tick();

    Emulator& emulator_;
    DosFaults faults_;
    std::vector<std::unique_ptr<MessageUnit>> units_;
    std::vector<uint8_t> low_;
    std::vector<Function> functions_;  // in PCI BIOS index order
    std::vector<MappedWindow> windows_;
    std::vector<Region> locks_;
    std::vector<std::pair<uint32_t, uint32_t>> pageOverrides_;
    uint64_t nowUs_ = 0;
    uint64_t dayStartUs_ = 0;
    uint64_t timeReadings_ = 0;
};

}  // namespace emu
