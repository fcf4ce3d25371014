/*
 * Builds the firmware tables a UEFI program runs against and answers every call from this host
 * object. The constructor registers itself as the one current instance, points the boot, runtime,
 * console, shell and component-name tables at the static Services functions, and creates handles
 * in a fixed order: image, shell, driver, host bridge, then one PCI function per emulated adapter.
 * Each Services entry reaches the instance through Current(), so a call made with no live firmware
 * throws. Page areas are tracked by host address; MapBuffer hands out device addresses from a
 * rising counter, and Read/Write translate the controller's addresses back through those maps.
 */
#include "emu/uefi/stand_in_firmware.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "emu/uefi/stand_in_internal.h"

namespace emu::uefi {

namespace {

// Set by the constructor and cleared by the destructor; the table functions have no other way to
// reach the instance.
StandInFirmware* g_current = nullptr;
// Granularity of page allocations and of the device address space handed out by MapBuffer.
constexpr size_t kPage = 4096;
// Device addresses the controller sees, apart from the host's: above 4 GB
// when 64-bit addressing is allowed, below it otherwise.
constexpr uint64_t kHighDeviceBase = 0x0000000220000000ull;
constexpr uint64_t kLowDeviceBase = 0x0000000040000000ull;
// The host bridge's made-up identity: any vendor but the controllers'.
constexpr uint16_t kBridgeVendorId = 0xF0B0;
constexpr uint16_t kBridgeDeviceId = 0x0100;

using ::uefi::kComponentName2Protocol;
using ::uefi::kPciIoProtocol;
using ::uefi::kShellInterfaceProtocol;
using ::uefi::kShellParametersProtocol;
using ::uefi::kShellProtocol;

// Shorthand used by every Services entry; throws std::logic_error when no firmware exists.
StandInFirmware& F() { return StandInFirmware::Current(); }

}  // namespace

// The boot, runtime, console and driver services, as plain functions the
// tables point at.
struct Services {
    // Only ByProtocol searches are served. The buffer comes from malloc, so the program's
    // FreePool, which calls std::free, releases it.
    static EFI_STATUS EFIAPI LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE type, EFI_GUID* guid, VOID*, UINTN* count,
                                                EFI_HANDLE** buffer) {
        if (type != ByProtocol || guid == nullptr) return EFI_UNSUPPORTED;
        const std::vector<StandInFirmware::Handle*> found = F().HandlesWith(*guid);
        if (found.empty()) return EFI_NOT_FOUND;
        auto* out = static_cast<EFI_HANDLE*>(std::malloc(found.size() * sizeof(EFI_HANDLE)));
        for (size_t i = 0; i < found.size(); ++i) out[i] = found[i];
        *count = found.size();
        *buffer = out;
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI OpenProtocol(EFI_HANDLE handle, EFI_GUID* guid, VOID** interface, EFI_HANDLE agent,
                                          EFI_HANDLE controller, UINT32 attributes) {
        StandInFirmware::Handle* h = F().Find(handle);
        if (h == nullptr || guid == nullptr) return EFI_INVALID_PARAMETER;
        void* found = F().OpenOn(h, *guid);
        if (found == nullptr) return EFI_UNSUPPORTED;
        if (interface != nullptr) *interface = found;
        // Only PCI I/O opens are recorded, and GET_PROTOCOL opens are not; every other open just
        // returns the interface. Each recorded call appends its own entry with an open count of 1,
        // so two identical opens leave two entries.
        if (SameGuid(*guid, kPciIoProtocol) && attributes != EFI_OPEN_PROTOCOL_GET_PROTOCOL) {
            h->opens.push_back(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY{agent, controller, attributes, 1});
        }
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI CloseProtocol(EFI_HANDLE handle, EFI_GUID* guid, EFI_HANDLE agent, EFI_HANDLE controller) {
        StandInFirmware::Handle* h = F().Find(handle);
        if (h == nullptr || guid == nullptr) return EFI_INVALID_PARAMETER;
        // Closing any protocol other than PCI I/O succeeds with nothing to undo.
        if (!SameGuid(*guid, kPciIoProtocol)) return EFI_SUCCESS;
        for (auto it = h->opens.begin(); it != h->opens.end(); ++it) {
            // Removes only the first entry that matches both agent and controller and lacks the
            // BY_DRIVER bit; a driver's hold is released through DisconnectController and Detach
            // instead.
            if (it->AgentHandle == agent && it->ControllerHandle == controller &&
                (it->Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) == 0) {
                h->opens.erase(it);
                return EFI_SUCCESS;
            }
        }
        return EFI_NOT_FOUND;
    }

    static EFI_STATUS EFIAPI OpenProtocolInformation(EFI_HANDLE handle, EFI_GUID* guid,
                                                     EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries, UINTN* count) {
        StandInFirmware::Handle* h = F().Find(handle);
        // A handle that lacks the protocol answers EFI_NOT_FOUND rather than an empty list.
        if (h == nullptr || guid == nullptr || F().OpenOn(h, *guid) == nullptr) return EFI_NOT_FOUND;
        // Protocols other than PCI I/O are installed but have no recorded opens, so they report
        // zero entries.
        const size_t n = SameGuid(*guid, kPciIoProtocol) ? h->opens.size() : 0;
        auto* out = static_cast<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY*>(
            std::malloc((n == 0 ? 1 : n) * sizeof(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY)));
        for (size_t i = 0; i < n; ++i) out[i] = h->opens[i];
        *entries = out;
        *count = n;
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI DisconnectController(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE) {
        StandInFirmware::Handle* c = F().Find(controller);
        StandInFirmware::Handle* d = F().Find(driver);
        if (c == nullptr || d == nullptr) return EFI_INVALID_PARAMETER;
        // The configured failure is returned only after both handles are known, and the driver
        // stays attached.
        if (F().quirks.disconnectFailure != EFI_SUCCESS) return F().quirks.disconnectFailure;
        // EFI_NOT_FOUND when this driver held no BY_DRIVER entry on the controller.
        return F().Detach(c, d) ? EFI_SUCCESS : EFI_NOT_FOUND;
    }

    static EFI_STATUS EFIAPI ConnectController(EFI_HANDLE controller, EFI_HANDLE*, EFI_DEVICE_PATH*, BOOLEAN) {
        // Counted before any check, so calls that fail still appear in ConnectCalls().
        ++F().connectCalls_;
        StandInFirmware::Handle* c = F().Find(controller);
        // Only handles carrying a PCI function are accepted; these include the host bridge as well
        // as the adapters.
        if (c == nullptr || c->function == nullptr) return EFI_INVALID_PARAMETER;
        if (F().quirks.connectFailure != EFI_SUCCESS) return F().quirks.connectFailure;
        if (F().quirks.noDriver) return EFI_NOT_FOUND;
        // The driver passed is ignored: Find(nullptr) yields the managing driver, and Attach
        // leaves at most one entry for it.
        F().Attach(c, static_cast<StandInFirmware::Handle*>(F().Find(nullptr)));
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI LocateProtocol(EFI_GUID* guid, VOID*, VOID** interface) {
        // Returns the interface from the first handle, in creation order, that carries the
        // protocol.
        for (StandInFirmware::Handle* h : F().HandlesWith(*guid)) {
            *interface = F().OpenOn(h, *guid);
            return EFI_SUCCESS;
        }
        return EFI_NOT_FOUND;
    }

    static EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE, UINTN size, VOID** buffer) {
        *buffer = std::malloc(size == 0 ? 1 : size);
        return *buffer != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    }

    static EFI_STATUS EFIAPI FreePool(VOID* buffer) {
        std::free(buffer);
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI AllocatePages(EFI_ALLOCATE_TYPE, EFI_MEMORY_TYPE, UINTN pages,
                                           EFI_PHYSICAL_ADDRESS* address) {
        // The allocate type and memory type are ignored; the physical address handed back is the
        // host pointer itself, and the allocation is recorded as not made through PCI I/O.
        void* host = F().AllocatePagesFor(pages, false);
        if (host == nullptr) return EFI_OUT_OF_RESOURCES;
        *address = reinterpret_cast<uintptr_t>(host);
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI FreePages(EFI_PHYSICAL_ADDRESS address, UINTN) {
        // The page count is ignored; only the exact start of a live area is accepted.
        return F().FreePagesAt(reinterpret_cast<void*>(static_cast<uintptr_t>(address))) ? EFI_SUCCESS
                                                                                          : EFI_NOT_FOUND;
    }

    static EFI_STATUS EFIAPI Stall(UINTN microseconds) {
        // Time is simulated: every controller's message unit advances by the stall rather than the
        // host sleeping.
        F().Stall(microseconds);
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI WaitForEvent(UINTN count, EFI_EVENT*, UINTN* index) {
        // Reports the first event as signaled at once, so a wait for a key never blocks here;
        // blocking, or failure, happens in ReadKeyStroke.
        if (count == 0) return EFI_INVALID_PARAMETER;
        *index = 0;
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI GetTime(EFI_TIME* time, EFI_TIME_CAPABILITIES*) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        if (localtime_r(&now, &local) == nullptr) return EFI_DEVICE_ERROR;
        *time = EFI_TIME{};
        time->Year = static_cast<UINT16>(local.tm_year + 1900);
        time->Month = static_cast<UINT8>(local.tm_mon + 1);
        time->Day = static_cast<UINT8>(local.tm_mday);
        time->Hour = static_cast<UINT8>(local.tm_hour);
        time->Minute = static_cast<UINT8>(local.tm_min);
        time->Second = static_cast<UINT8>(local.tm_sec);
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI OutputString(SIMPLE_TEXT_OUTPUT_INTERFACE*, CHAR16* text) {
        std::string narrow;
        // Keeps the low byte of each character: for example U+00E9 prints as byte 0xE9, and U+2013
        // as byte 0x13.
        for (const CHAR16* p = text; *p != 0; ++p) narrow += static_cast<char>(*p & 0xFF);
        F().ConsoleText(narrow);
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI ReadKeyStroke(SIMPLE_INPUT_INTERFACE*, EFI_INPUT_KEY* key) {
        char c = 0;
        // EFI_DEVICE_ERROR when the input string is used up or host input reaches end of file.
        if (!F().NextKey(&c)) return EFI_DEVICE_ERROR;
        key->ScanCode = 0;
        // Going through unsigned char makes bytes from 0x80 up arrive as 0x80 to 0xFF rather than
        // as negative values.
        key->UnicodeChar = static_cast<unsigned char>(c);
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL*, CHAR8* language, CHAR16** name) {
        // Static so the name pointer stays valid after the call returns; the next call overwrites
        // it.
        static std::u16string wide;
        // Exact string comparison: one language is answered, and any other spelling of it is
        // refused.
        if (std::string(reinterpret_cast<const char*>(language)) != F().quirks.driverLanguage) return EFI_UNSUPPORTED;
        wide.assign(F().quirks.driverName.begin(), F().quirks.driverName.end());
        *name = reinterpret_cast<CHAR16*>(wide.data());
        return EFI_SUCCESS;
    }
};

StandInFirmware& StandInFirmware::Current() {
    if (g_current == nullptr) throw std::logic_error("no stand-in firmware");
    return *g_current;
}

StandInFirmware::StandInFirmware(Emulator& emulator, const std::vector<std::string>& args,
                                 const FirmwareQuirks& q)
    : quirks(q), emulator_(emulator), nextDevice_(q.refuseDualAddressCycle ? kLowDeviceBase : kHighDeviceBase) {
    if (g_current != nullptr) throw std::logic_error("one stand-in firmware at a time");
    g_current = this;

    boot_.LocateHandleBuffer = Services::LocateHandleBuffer;
    boot_.OpenProtocol = Services::OpenProtocol;
    boot_.CloseProtocol = Services::CloseProtocol;
    boot_.OpenProtocolInformation = Services::OpenProtocolInformation;
    boot_.DisconnectController = Services::DisconnectController;
    boot_.ConnectController = Services::ConnectController;
    boot_.LocateProtocol = Services::LocateProtocol;
    boot_.AllocatePool = Services::AllocatePool;
    boot_.FreePool = Services::FreePool;
    boot_.AllocatePages = Services::AllocatePages;
    boot_.FreePages = Services::FreePages;
    boot_.Stall = Services::Stall;
    boot_.WaitForEvent = Services::WaitForEvent;
    runtime_.GetTime = Services::GetTime;
    conOut_.OutputString = Services::OutputString;
    conIn_.ReadKeyStroke = Services::ReadKeyStroke;
    // WaitForKey points at a placeholder whose value WaitForEvent never reads.
    conIn_.WaitForKey = &keyEvent_;
    componentName_.GetDriverName = Services::GetDriverName;
    // Points into the const quirks member, so it stays valid for the object's lifetime.
    componentName_.SupportedLanguages = reinterpret_cast<CHAR8*>(const_cast<char*>(quirks.driverLanguage.c_str()));
    InstallShell(shell_);
    system_.ConOut = &conOut_;
    system_.ConIn = &conIn_;
    system_.BootServices = &boot_;
    system_.RuntimeServices = &runtime_;

    // All strings are stored before any pointer is taken: a pointer into a short string can move
    // whenever the vector grows.
    for (const std::string& a : args) argStorage_.emplace_back(a.begin(), a.end());
    for (std::u16string& a : argStorage_) argv_.push_back(reinterpret_cast<CHAR16*>(a.data()));
    // Argv ends with a null entry that Argc does not count.
    argv_.push_back(nullptr);
    parameters_.Argv = argv_.data();
    parameters_.Argc = args.size();
    shellInterface_.Argv = argv_.data();
    shellInterface_.Argc = args.size();

    auto image = std::make_unique<Handle>();
    // The image handle carries the shell parameters protocol, the older shell interface, or
    // nothing, according to the quirks.
    if (!quirks.noShellAtAll) {
        if (quirks.noShellParameters) image->protocols.push_back({kShellInterfaceProtocol, &shellInterface_});
        else image->protocols.push_back({kShellParametersProtocol, &parameters_});
    }
    imageHandle_ = image.get();
    handles_.push_back(std::move(image));

    auto shell = std::make_unique<Handle>();
    shell->protocols.push_back({kShellProtocol, &shell_});
    handles_.push_back(std::move(shell));

    // Carries only the component name protocol, by which the program finds the managing driver;
    // Find(nullptr) also resolves to this handle.
    auto driver = std::make_unique<Handle>();
    driver->protocols.push_back({kComponentName2Protocol, &componentName_});
    driverHandle_ = driver.get();
    handles_.push_back(std::move(driver));

    // A host bridge first: a PCI function that is not ours.
    auto bridge = std::make_unique<PciFunction>();
    bridge->firmware = this;
    PutConfig16(bridge->config, layout::pci_config::kVendorId, kBridgeVendorId);
    PutConfig16(bridge->config, layout::pci_config::kDeviceId, kBridgeDeviceId);
    InstallPciIo(bridge->io, quirks);
    auto bridgeHandle = std::make_unique<Handle>();
    bridgeHandle->protocols.push_back({kPciIoProtocol, &bridge->io});
    bridgeHandle->function = bridge.get();
    bridge->handle = bridgeHandle.get();
    handles_.push_back(std::move(bridgeHandle));
    // The bridge takes functions_[0], so adapter n lives at functions_[n + 1] in every lookup
    // below.
    functions_.push_back(std::move(bridge));

    // Each adapter gets configuration space built from its identity and the quirk BAR values, its
    // own message unit, and, unless noDriver is set, the driver's hold from the start.
    const auto& adapters = emulator.model().adapters;
    for (size_t i = 0; i < adapters.size(); ++i) {
        auto f = std::make_unique<PciFunction>();
        f->firmware = this;
        f->index = i;
        f->identity = adapters[i].pci;
        BuildControllerConfig(f->identity, quirks.bars, f->config);
        f->unit = std::make_unique<MessageUnit>(emulator, i, *this);
        InstallPciIo(f->io, quirks);
        auto handle = std::make_unique<Handle>();
        handle->protocols.push_back({kPciIoProtocol, &f->io});
        handle->function = f.get();
        f->handle = handle.get();
        if (!quirks.noDriver) Attach(handle.get(), driverHandle_);
        handles_.push_back(std::move(handle));
        functions_.push_back(std::move(f));
    }
}

StandInFirmware::~StandInFirmware() {
    // Page areas the program never freed are released here; mappings only refer into them and need
    // no release.
    for (auto& [host, pages] : pages_) std::free(host);
    // Clearing the pointer lets the next instance be constructed.
    g_current = nullptr;
}

EFI_HANDLE StandInFirmware::image() { return imageHandle_; }

// Linear search over the handles created here; any other pointer yields null.
StandInFirmware::Handle* StandInFirmware::Find(EFI_HANDLE handle) {
    // The driver is what ConnectController chooses when given none.
    if (handle == nullptr) return driverHandle_;
    for (auto& h : handles_) {
        if (h.get() == handle) return h.get();
    }
    return nullptr;
}

void* StandInFirmware::OpenOn(Handle* h, const EFI_GUID& guid) {
    // Returns the first matching protocol's interface, or null when the handle lacks it.
    for (const Handle::Protocol& p : h->protocols) {
        if (SameGuid(p.guid, guid)) return p.interface;
    }
    return nullptr;
}

std::vector<StandInFirmware::Handle*> StandInFirmware::HandlesWith(const EFI_GUID& guid) {
    std::vector<Handle*> found;
    for (auto& h : handles_) {
        if (OpenOn(h.get(), guid) != nullptr) found.push_back(h.get());
    }
    return found;
}

void StandInFirmware::Attach(Handle* controller, Handle* driver) {
    // Detaching first keeps at most one BY_DRIVER entry per driver on a controller.
    Detach(controller, driver);  // never twice
    controller->opens.push_back(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY{driver, controller, EFI_OPEN_PROTOCOL_BY_DRIVER, 1});
}

bool StandInFirmware::Detach(Handle* controller, Handle* driver) {
    for (auto it = controller->opens.begin(); it != controller->opens.end(); ++it) {
        // Matches by agent and the BY_DRIVER bit alone; the entry's controller field is not
        // compared.
        if (it->AgentHandle == driver && (it->Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0) {
            controller->opens.erase(it);
            return true;
        }
    }
    return false;
}

bool StandInFirmware::DriverAttached(size_t adapter) const {
    // The +1 skips the host bridge; at() throws std::out_of_range for an adapter index past the
    // end.
    const Handle* h = functions_.at(adapter + 1)->handle;
    for (const auto& open : h->opens) {
        if (open.AgentHandle == driverHandle_ && (open.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0) return true;
    }
    return false;
}

uint64_t StandInFirmware::EnabledAttributes(size_t adapter) const { return functions_.at(adapter + 1)->attributes; }

std::vector<EFI_HANDLE> StandInFirmware::ControllerHandles() const {
    std::vector<EFI_HANDLE> out;
    // Starts at 1 so the host bridge, which is not a controller, is left out.
    for (size_t i = 1; i < functions_.size(); ++i) out.push_back(functions_[i]->handle);
    return out;
}

void StandInFirmware::Stall(uint64_t microseconds) {
    for (auto& f : functions_) {
        if (f->unit) f->unit->Advance(microseconds);
    }
}

void* StandInFirmware::AllocatePagesFor(size_t pages, bool throughPciIo) {
    // Zero pages yields null, which AllocatePages reports as EFI_OUT_OF_RESOURCES.
    if (pages == 0) return nullptr;
    // The size is a whole number of pages, as aligned_alloc requires a multiple of the alignment.
    void* host = std::aligned_alloc(kPage, pages * kPage);
    if (host == nullptr) return nullptr;
    pages_[static_cast<uint8_t*>(host)] = pages;
    // A history for tests: entries stay after the area is freed.
    pageAllocations.push_back({pages, throughPciIo});
    return host;
}

bool StandInFirmware::FreePagesAt(void* host) {
    // Only an exact area start is found; a pointer into the middle of an area is refused.
    auto it = pages_.find(static_cast<uint8_t*>(host));
    if (it == pages_.end()) return false;
    std::free(it->first);
    pages_.erase(it);
    return true;
}

bool StandInFirmware::MapBuffer(void* host, size_t bytes, uint64_t* device, void** token) {
    auto* p = static_cast<uint8_t*>(host);
    // upper_bound then one step back finds the area with the greatest start at or below p. With a
    // 2-page area at A, p = A + 4096 and 4096 bytes fits, but 4097 bytes does not.
    auto it = pages_.upper_bound(p);
    if (it == pages_.begin()) return false;
    --it;
    if (p + bytes > it->first + it->second * kPage) return false;
    const uint64_t address = nextDevice_;
    // Rounds up to whole pages and adds a gap page: 5000 bytes advances the counter by 8192 + 4096
    // = 12288, so no two mappings are ever adjacent.
    nextDevice_ += (bytes + kPage - 1) / kPage * kPage + kPage;
    mappings_[address] = Mapping{p, bytes, address};
    *device = address;
    *token = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    return true;
}

bool StandInFirmware::Unmap(void* token) {
    // The token is the device address, so exactly one mapping is removed or the call fails.
    return mappings_.erase(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(token))) == 1;
}

uint8_t* StandInFirmware::Reach(uint64_t deviceAddress, size_t length) {
    // Without mapping, the device address is taken as a host pointer and must lie inside one
    // allocated page area.
    if (quirks.noMap) {
        // Without a mapping service the controller sees host addresses.
        auto* p = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(deviceAddress));
        auto it = pages_.upper_bound(p);
        if (it == pages_.begin()) return nullptr;
        --it;
        return p + length <= it->first + it->second * kPage ? p : nullptr;
    }
    auto it = mappings_.upper_bound(deviceAddress);
    if (it == mappings_.begin()) return nullptr;
    --it;
    // For a 100-byte mapping at D, D + 90 with length 10 is reached but length 11 is not;
    // addresses in the gap page after a mapping fall past its bytes and are refused.
    const uint64_t offset = deviceAddress - it->first;
    if (offset > it->second.bytes || length > it->second.bytes - offset) return nullptr;
    return it->second.host + offset;
}

bool StandInFirmware::Read(uint64_t deviceAddress, void* to, size_t length) {
    uint8_t* from = Reach(deviceAddress, length);
    if (from == nullptr) return false;
    // A zero length is still checked for a valid address, but no bytes are copied.
    if (length != 0) std::memcpy(to, from, length);
    return true;
}

bool StandInFirmware::Write(uint64_t deviceAddress, const void* from, size_t length) {
    uint8_t* to = Reach(deviceAddress, length);
    if (to == nullptr) return false;
    if (length != 0) std::memcpy(to, from, length);
    return true;
}

void StandInFirmware::ConsoleText(const std::string& text) {
    // The firmware's console ends lines with carriage return and line
    // feed; a standard stream ends them with the line feed alone.
    std::string host;
    for (char c : text) {
        // Every carriage return is dropped, not only those followed by a line feed.
        if (c != '\r') host += c;
    }
    if (captureOutput != nullptr) {
        *captureOutput += host;
    } else {
        // Flushed at once so output appears in order with anything the host program prints.
        std::fwrite(host.data(), 1, host.size(), stdout);
        std::fflush(stdout);
    }
}

bool StandInFirmware::NextKey(char* c) {
    if (!inputFromHost) {
        if (input.empty()) return false;
        *c = input[0];
        input.erase(0, 1);
        return true;
    }
    const int got = std::fgetc(stdin);
    if (got == EOF) return false;
    *c = static_cast<char>(got);
    return true;
}

}  // namespace emu::uefi
