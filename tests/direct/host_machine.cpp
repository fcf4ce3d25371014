/*
 * Stands in on the host for the direct transport's platform layer. The Pal functions at the end
 * forward register access, DMA allocation, stalls and the PCI walk to the HostMachine that
 * g_machine points at. HostMachine owns a MessageUnit and a PalAdapter window for each emulated
 * adapter, and a window's index routes register calls to its unit. DMA areas are host byte arrays
 * keyed by assigned device addresses; Reach, Read and Write resolve those addresses. Hooks
 * (failRegister, alterRead, alterDeviceWrite, failDmaAllocation) and the trace let tests inject
 * faults and observe traffic.
 */
#include "tests/direct/host_machine.h"

#include <cstring>

#include "transport/direct/pci_discovery.h"
#include "transport/direct/platform_ops.h"

// The transport holds only pointers to this; here a window carries just the adapter's index into
// units_.
struct PalAdapter {
    size_t index;
};

namespace directhost {

// The derived type lets HostMachine allocate and delete the windows as its own type.
struct PalAdapterSlot : PalAdapter {};

namespace {

// Set by the most recently built HostMachine and cleared by its destructor. The Pal functions
// dereference it unchecked, so they may run only while a machine exists.
HostMachine* g_machine = nullptr;
constexpr uint64_t kPage = 4096;

uint32_t PciLocation(const emu::PciIdentity& pci) {
    // The bus goes in bits 8 and up, the function in bits 5 to 7 and the device in bits 0 to 4.
    // Bus 3, device 2, function 1 gives 0x322.
    return (pci.bus << 8) | ((pci.function & 7u) << 5) | (pci.device & 0x1Fu);
}

}  // namespace

HostMachine::HostMachine(emu::Emulator& emulator, uint64_t deviceBase) : emulator_(emulator), nextDevice_(deviceBase) {
    const size_t count = emulator.model().adapters.size();
    for (size_t i = 0; i < count; ++i) {
        units_.push_back(std::make_unique<emu::MessageUnit>(emulator, i, *this));
        auto* slot = new PalAdapterSlot;
        slot->index = i;
        windows_.push_back(slot);
    }
    g_machine = this;
}

HostMachine::~HostMachine() {
    for (PalAdapterSlot* slot : windows_) delete slot;
    if (g_machine == this) g_machine = nullptr;
}

PalAdapter* HostMachine::Window(size_t adapter) { return windows_.at(adapter); }

bool HostMachine::InsideDmaArea(const void* host) const {
    const auto* p = static_cast<const uint8_t*>(host);
    for (const auto& [device, area] : areas_) {
        if (p >= area.bytes.get() && p < area.bytes.get() + area.size) return true;
    }
    return false;
}

bool HostMachine::RegRead(size_t adapter, uint32_t offset, uint32_t* value) {
    RegisterAccess access{false, adapter, offset, 0};
    // A refused read leaves *value untouched and records nothing.
    if (failRegister && failRegister(access)) return false;
    *value = units_.at(adapter)->Read(offset);
    if (alterRead) alterRead(access, value);
    // The trace records the value after alterRead, which is what the caller receives.
    access.value = *value;
    if (tracing) trace.push_back(access);
    return true;
}

bool HostMachine::RegWrite(size_t adapter, uint32_t offset, uint32_t value) {
    const RegisterAccess access{true, adapter, offset, value};
    if (failRegister && failRegister(access)) return false;
    // A write is traced before the unit sees it; a refused write is neither traced nor delivered.
    if (tracing) trace.push_back(access);
    units_.at(adapter)->Write(offset, value);
    return true;
}

bool HostMachine::DmaAlloc(uint32_t size, uint64_t* device, void** host) {
    const long number = static_cast<long>(dmaAllocations++);
    // The counter rises on every call, including a failed one, so failDmaAllocation fails only the
    // call with that number, counting from 0.
    if (number == failDmaAllocation) return false;
    // Device space is the size rounded up to whole pages plus one spare page, so neighbouring
    // areas never touch. 100 bytes take 8192, 4096 bytes take 8192, and 0 bytes take 4096.
    const uint32_t rounded = static_cast<uint32_t>((size + kPage - 1) / kPage * kPage) + static_cast<uint32_t>(kPage);
    uint64_t address = 0;
    auto reuse = freed_.find(rounded);
    // A freed address is reused only for the same rounded size, the most recently freed first.
    if (reuse != freed_.end() && !reuse->second.empty()) {
        address = reuse->second.back();
        reuse->second.pop_back();
    } else {
        address = nextDevice_;
        nextDevice_ += rounded;
    }
    // The host storage is the exact size (at least one byte) and zero-filled; only the device
    // range is rounded.
    Area area{std::unique_ptr<uint8_t[]>(new uint8_t[size == 0 ? 1 : size]()), size};
    *host = area.bytes.get();
    *device = address;
    areas_.emplace(address, std::move(area));
    return true;
}

void HostMachine::DmaFree(uint64_t device) {
    auto it = areas_.find(device);
    // An unknown address, including one already freed, is ignored.
    if (it == areas_.end()) return;
    const uint32_t rounded =
        static_cast<uint32_t>((it->second.size + kPage - 1) / kPage * kPage) + static_cast<uint32_t>(kPage);
    freed_[rounded].push_back(device);
    areas_.erase(it);
}

void HostMachine::Stall(uint32_t microseconds) {
    ++stalls;
    stalledUs += microseconds;
    // Emulated time advances only here, moving every unit's clock by the same amount.
    for (auto& unit : units_) unit->Advance(microseconds);
}

uint32_t HostMachine::WalkPci(uint32_t discoveryFlags) {
    for (size_t i = 0; i < units_.size(); ++i) {
        const emu::PciIdentity& pci = emulator_.model().adapters[i].pci;
        PciFunction f{};
        f.window = windows_[i];
        f.vendorId = pci.vendorId;
        f.deviceId = pci.deviceId;
        f.subsystemVendorId = pci.subsystemVendorId;
        f.subsystemDeviceId = pci.subsystemDeviceId;
        f.revision = pci.revision;
        f.pciLocation = PciLocation(pci);
        f.segment = pci.segment;
        const QvsLib2Status status = AddPciFunction(f, discoveryFlags);
        // The walk stops at the first adapter that AddPciFunction does not accept and returns that
        // status.
        if (status != kQvsOk) return status;
    }
    return kQvsOk;
}

uint8_t* HostMachine::Reach(uint64_t deviceAddress, size_t length) {
    // upper_bound finds the first area starting after the address, so the area before it is the
    // only one that can contain it.
    auto it = areas_.upper_bound(deviceAddress);
    if (it == areas_.begin()) return nullptr;
    --it;
    const uint64_t offset = deviceAddress - it->first;
    // The range must lie within the requested size, so the spare page is out of reach. For a
    // 100-byte area at 0x1000, 10 bytes at 0x105A are reachable, but 11 are not.
    if (offset > it->second.size || length > it->second.size - offset) return nullptr;
    return it->second.bytes.get() + offset;
}

bool HostMachine::Read(uint64_t deviceAddress, void* to, size_t length) {
    uint8_t* from = Reach(deviceAddress, length);
    if (from == nullptr) return false;
    if (length != 0) std::memcpy(to, from, length);
    return true;
}

bool HostMachine::Write(uint64_t deviceAddress, const void* from, size_t length) {
    uint8_t* to = Reach(deviceAddress, length);
    if (to == nullptr) return false;
    if (length != 0) std::memcpy(to, from, length);
    // The hook sees the bytes after they are copied in and may change them.
    if (alterDeviceWrite) alterDeviceWrite(deviceAddress, to, length);
    return true;
}

}  // namespace directhost

using directhost::g_machine;

bool PalRegRead32(PalAdapter* adapter, uint32_t offset, uint32_t* value) {
    return g_machine->RegRead(adapter->index, offset, value);
}

bool PalRegWrite32(PalAdapter* adapter, uint32_t offset, uint32_t value) {
    return g_machine->RegWrite(adapter->index, offset, value);
}

bool PalDmaAlloc(PalAdapter*, uint32_t size, DmaBuffer* buffer) {
    uint64_t device = 0;
    void* host = nullptr;
    if (!g_machine->DmaAlloc(size, &device, &host)) return false;
    buffer->host = host;
    buffer->device = device;
    // mappingToken is null here, and size is the requested size, not the rounded device size.
    buffer->mappingToken = nullptr;
    buffer->size = size;
    return true;
}

void PalDmaFree(PalAdapter*, DmaBuffer* buffer) {
    g_machine->DmaFree(buffer->device);
    // Only host is cleared; device still holds the freed address.
    buffer->host = nullptr;
}

void PalStallUs(uint32_t microseconds) { g_machine->Stall(microseconds); }

QvsLib2Status PalWalkPci(uint32_t discoveryFlags) { return g_machine->WalkPci(discoveryFlags); }
