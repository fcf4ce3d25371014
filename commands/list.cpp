#include "commands/list.h"

#include "commands/adapter_down.h"
#include "commands/json_commands.h"
#include "commands/json_document.h"
#include "commands/json_values.h"
#include "lib/api/qvslib2.h"
#include "lib/api/wire/pci_location.h"
#include "platform/pal.h"

namespace {

constexpr const char* kHeader =
    "\n         Adapter      Vendor  Device                       SubSys  SubSys \n"
    " Index    Type          ID      ID    Pci Address          Ven ID  Dev ID \n"
    " -----  ------------  ------  ------  -----------------    ------  ------ \n";

void PrintRow(uint32_t index, const AdapterInfo& info) {
    const pciloc::Parts at = pciloc::Decode(info.pciLocation);
    PalPrintf("  %2d     %s       %04xh   %02xh    %02xh:%02xh:%02xh:%02xh      %04xh   %04xh \n",
              static_cast<int>(index), GetControllerTypeName(info.pciDeviceId), kVendorIdOrvanta,
              info.pciDeviceId, 0u, at.bus, at.device, at.function, info.subsystemVendorId, info.subsystemDeviceId);
}

}  // namespace

void PrintLibraryError(QvsLib2Status status) {
    switch (status) {
        case kQvsNodeOpenFailed: PalPrintf("QUILLARC: Discovery Error.\n"); break;
        case kQvsIndexOutOfRange: PalPrintf("QUILLARC: Controller out of range.\n"); break;
        case kQvsNoSuchAdapter: PalPrintf("QUILLARC: Controller not found.\n"); break;
        default: PalPrintf("QUILLARC: QVSLib2 Error %d\n", static_cast<int>(status)); break;
    }
}

namespace {

using RowWriter = void (*)(uint32_t index, const AdapterInfo& info, bool unreadable);

// Hands every adapter to the writer; 1 when all were listed and read. A
// controller that could not be read is still listed in its place, but the
// command does not claim success for it: a script must see that the list
// is not the whole truth.
int ListAdapters(RowWriter writeRow) {
    uint32_t count = 0;
    const QvsLib2Status status = QvsLib2GetAdapterCount(&count, kDiscoveryOptions);
    if (status != kQvsOk) {
        PrintLibraryError(status);
        QvsLib2LastStatus last{};
        QvsLib2GetLastStatus(&last);
        PalDebugPrintf(2, "IocStatus = %x IocLogInfo = %x\n", last.iocStatus, last.iocLogInfo);
        return 0;
    }
    if (count == 0) {
        PalPrintf("QUILLARC: No Controllers Found.\n");
        return 0;
    }
    int allRead = 1;
    for (uint32_t i = 0; i < count; ++i) {
        AdapterInfo info;
        PalMemSet(&info, 0, sizeof info);
        const QvsLib2Status read = QvsLib2GetAdapterInfo(i, nullptr, &info, sizeof info);
        if (read != kQvsOk && read != kQvsAdapterUnreadable && read != kQvsAdapterDown) {
            PalPrintf("QUILLARC: Failed getting controller information.\n");
            return 0;
        }
        // The row holds only what the bus or the driver told; what the
        // controller itself would have said is unknown, and said so, with
        // the reason where it is known.
        writeRow(i, info, read != kQvsOk);
        if (read == kQvsOk) continue;
        allRead = 0;
        if (!ReportAdapterDown(i)) {
            PalPrintf("QUILLARC: Couldn't get controller information for index %d!\n", static_cast<int>(i));
        }
    }
    return allRead;
}

void WriteTextRow(uint32_t index, const AdapterInfo& info, bool /*unreadable*/) {
    PalPrintf("%s", kHeader);
    PrintRow(index, info);
}

void WriteJsonRow(uint32_t index, const AdapterInfo& info, bool unreadable) {
    JsonWriter& out = JsonData();
    out.BeginObject();
    out.Field("index", index);
    out.Field("type", GetControllerTypeName(info.pciDeviceId));
    out.Field("vendor_id", kVendorIdOrvanta);
    out.Field("device_id", info.pciDeviceId);
    WritePciAddress(out, info.pciLocation);
    out.Field("subsystem_vendor_id", info.subsystemVendorId);
    out.Field("subsystem_device_id", info.subsystemDeviceId);
    WriteJsonControllerState(out, index, unreadable);
    out.EndObject();
}

}  // namespace

int CmndList() { return ListAdapters(WriteTextRow); }

int JsonList() {
    JsonWriter& out = JsonData();
    out.Key("controllers");
    out.BeginArray();
    const int result = ListAdapters(WriteJsonRow);
    out.EndArray();
    return result;
}
