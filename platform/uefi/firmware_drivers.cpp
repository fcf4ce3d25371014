/*
 * Sets aside the UEFI driver that manages each controller the program drives, and later hands
 * those controllers back to the firmware. DetachControllerDrivers walks all PCI I/O handles and
 * passes those with matching vendor and device IDs to DetachFrom, which uses FindOurDriver and
 * IsOurDriver to pick the managing driver by its name. Successful disconnects go into one shared
 * table, which ReattachControllerDrivers replays and empties, so detach must run first.
 */
#include "platform/uefi/firmware_drivers.h"

#include "lib/api/controller_names.h"
#include "lib/api/discovery.h"
#include "platform/pal.h"

namespace uefi {

namespace {

// count covers only the disconnects that succeeded.
DetachedDriverTable g_table;

// The driver is recognised by the company word of its name, in the one
// language it is asked in.
const char kDriverName[] = "Kelmar Corporation QVS SAS2 Driver";
// Only this many leading characters of kDriverName are compared against the name the driver
// reports.
constexpr size_t kCompanyWordLength = 6;  // "Kelmar"
CHAR8 kLanguage[] = "en-US";

// The first series' two smallest boards never had the driver.
bool DetachedDevice(uint16_t deviceId) {
    return QvsLib2IsCurrentGeneration(deviceId) && deviceId != 0x0C25 && deviceId != 0x0C26;
}

// A status as the firmware's own messages name it.
const char* StatusText(EFI_STATUS status, char* spare, size_t capacity) {
    static const char* const kErrors[] = {
        "Success",          "Load Error",      "Invalid Parameter", "Unsupported",  "Bad Buffer Size",
        "Buffer Too Small", "Not Ready",       "Device Error",      "Write Protected", "Out of Resources",
        "Volume Corrupt",   "Volume Full",     "No Media",          "Media changed", "Not Found",
        "Access Denied",    "No Response",     "No mapping",        "Time out",     "Not started",
        "Already started",  "Aborted",
    };
    // With the error bit masked off, the number indexes the table: a not-found error, number 14,
    // gives "Not Found".
    const UINT64 code = static_cast<UINT64>(status) & ~EFI_ERROR_MASK;
    if (code < sizeof kErrors / sizeof kErrors[0]) return kErrors[code];
    // Other numbers are printed whole in hex into the caller's buffer, which is then returned.
    PalSprintf(spare, capacity, "%#llx", static_cast<unsigned long long>(status));
    return spare;
}

EFI_GUID* Guid(const EFI_GUID& guid) { return const_cast<EFI_GUID*>(&guid); }

bool IsOurDriver(EFI_HANDLE driver) {
    EFI_BOOT_SERVICES* bs = g_firmware.boot;
    EFI_COMPONENT_NAME2_PROTOCOL* names = nullptr;
    if (Failed(bs->OpenProtocol(driver, Guid(kComponentName2Protocol), reinterpret_cast<void**>(&names),
                                g_firmware.image, driver, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL))) {
        return false;
    }
    CHAR16* name = nullptr;
    // A failed lookup or a null name counts as not ours.
    bool ours = !Failed(names->GetDriverName(names, kLanguage, &name)) && name != nullptr;
    // A name shorter than the word stops the loop at its terminator, which matches no character of
    // the word.
    for (size_t i = 0; ours && i < kCompanyWordLength; ++i) {
        ours = name[i] == static_cast<CHAR16>(kDriverName[i]);
    }
    bs->CloseProtocol(driver, Guid(kComponentName2Protocol), g_firmware.image, driver);
    return ours;
}

// The drivers that manage the controller: those that opened its PCI I/O as
// its device or bus driver.
EFI_HANDLE FindOurDriver(EFI_HANDLE controller, bool* listed) {
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
    UINTN count = 0;
    *listed = !Failed(g_firmware.boot->OpenProtocolInformation(controller, Guid(kPciIoProtocol), &entries, &count));
    if (!*listed) return nullptr;
    EFI_HANDLE found = nullptr;
    // Only by-driver openers are checked, and the first whose name matches wins.
    for (UINTN i = 0; i < count && found == nullptr; ++i) {
        if ((entries[i].Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) == 0) continue;
        if (IsOurDriver(entries[i].AgentHandle)) found = entries[i].AgentHandle;
    }
    // Freed whether or not a match was found.
    if (entries != nullptr) g_firmware.boot->FreePool(entries);
    return found;
}

void DetachFrom(EFI_HANDLE controller) {
    bool listed = false;
    EFI_HANDLE driver = FindOurDriver(controller, &listed);
    // No matching driver or a full table leaves the controller's driver in place.
    if (driver == nullptr || g_table.count == kMaxDetachedDrivers) return;
    PalPrintf("\nDisconnecting the EFI Driver.\n");
    // Written before the disconnect but counted only once it succeeds, so a failed attempt's slot
    // is reused by the next one.
    g_table.entries[g_table.count] = DetachedDriver{driver, controller};
    const EFI_STATUS status = g_firmware.boot->DisconnectController(controller, driver, nullptr);
    if (Failed(status)) {
        char spare[24];
        PalPrintf("%s: Failed Disconnecting the EFI Driver. (EFI Error: %s)\n", "QUILLARC",
                  StatusText(status, spare, sizeof spare));
        return;
    }
    ++g_table.count;
}

}  // namespace

const DetachedDriverTable& DetachedDrivers() { return g_table; }

void DetachControllerDrivers() {
    // Each call starts a fresh table, dropping any entries not yet reattached.
    PalMemSet(&g_table, 0, sizeof g_table);
    EFI_BOOT_SERVICES* bs = g_firmware.boot;
    UINTN count = 0;
    EFI_HANDLE* handles = nullptr;
    if (Failed(bs->LocateHandleBuffer(ByProtocol, Guid(kPciIoProtocol), nullptr, &count, &handles))) return;
    for (UINTN h = 0; h < count; ++h) {
        EFI_HANDLE handle = handles[h];
        EFI_PCI_IO_PROTOCOL* io = nullptr;
        if (Failed(bs->OpenProtocol(handle, Guid(kPciIoProtocol), reinterpret_cast<void**>(&io), g_firmware.image,
                                    handle, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL))) {
            continue;
        }
        // Vendor and device IDs sit little-endian in bytes 0-3; a failed read skips the
        // controller.
        uint8_t config[64] = {};
        const bool read = !Failed(io->Pci.Read(io, EfiPciIoWidthUint8, 0, sizeof config, config));
        const uint16_t vendorId = static_cast<uint16_t>(config[0] | config[1] << 8);
        const uint16_t deviceId = static_cast<uint16_t>(config[2] | config[3] << 8);
        if (read && vendorId == kVendorIdOrvanta && DetachedDevice(deviceId)) DetachFrom(handle);
        bs->CloseProtocol(handle, Guid(kPciIoProtocol), g_firmware.image, handle);
    }
    bs->FreePool(handles);
}

void ReattachControllerDrivers() {
    for (uint32_t i = 0; i < g_table.count; ++i) {
        PalPrintf("\n\nQUILLARC: Reconnecting the EFI Driver. Please wait...\n");
        // The firmware picks the driver; it may be a newer one than we took
        // away.
        const EFI_STATUS status = g_firmware.boot->ConnectController(g_table.entries[i].controller, nullptr, nullptr, 0);
        if (Failed(status)) {
            char spare[24];
            PalPrintf("%s: Failed Reconnecting the EFI Driver. (EFI Error: %s)\n", "QUILLARC",
                      StatusText(status, spare, sizeof spare));
        }
    }
    // Emptying the table makes a second call do nothing; failed reconnects are reported but not
    // retried.
    g_table.count = 0;
}

}  // namespace uefi
