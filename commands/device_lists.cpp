#include "commands/device_lists.h"

#include "commands/controller.h"
#include "lib/api/qvslib2.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

namespace {

constexpr uint32_t kWorkBufferSize = 256;

template <typename Record, uint32_t Capacity>
struct RecordList {
    Record* entries[Capacity];
    uint32_t count;

    void Release() {
        for (uint32_t i = 0; i < count; ++i) {
            PalFree(entries[i]);
            entries[i] = nullptr;
        }
        count = 0;
    }
};

RecordList<DeviceInfo, kDeviceListCapacity> g_devices;
RecordList<HotSpareInfo, kHotSpareListCapacity> g_hotSpares;
RecordList<PhysDiskInfo, kPhysDiskListCapacity> g_physDisks;

bool IsDiskType(const DeviceInfo& device) {
    const uint8_t type = device.identity.inquiry[0] & 0x1F;
    return type == 0x00 || type == 0x14;
}

// The location is compared as the 16-bit values the controller reports.
bool AtLocation(const DeviceIdentity& identity, uint32_t encl, uint32_t bay) {
    return identity.enclosureHandle == static_cast<uint16_t>(encl) && identity.slot == static_cast<uint16_t>(bay);
}

template <typename Record, uint32_t Capacity, typename Accept>
int SearchList(uint32_t encl, uint32_t bay, Record* out, const RecordList<Record, Capacity>& list, Accept accept) {
    for (uint32_t i = 0; i < list.count; ++i) {
        const Record& r = *list.entries[i];
        if (AtLocation(r.identity, encl, bay) && accept(r)) {
            PalMemCpy(out, &r, sizeof r);
            return 1;
        }
    }
    return 0;
}

template <typename Record, uint32_t Capacity, typename Accept>
int FindInList(Controller* controller, const char* text, Record* out, RecordList<Record, Capacity>& list,
               int (*populate)(Controller*), Accept accept) {
    if (!HasColon(text)) {
        PalPrintf("%s: Only Enclosure:Bay option type supported\n", "QUILLARC");
        return 0;
    }
    uint32_t encl = 0, bay = 0;
    if (!ParseEnclBay(controller, text, kEnclBayForm, &encl, &bay)) return 0;
    if (!populate(controller)) return 0;
    return SearchList(encl, bay, out, list, accept);
}

uint32_t Capped(uint32_t count, uint32_t capacity) { return count < capacity ? count : capacity; }

}  // namespace

int ParseEnclBay(Controller* /*controller*/, const char* text, uint32_t type, uint32_t* encl, uint32_t* bay) {
    *encl = 0;
    *bay = 0;
    if (type != kEnclBayForm) {
        PalPrintf("%s: Only Enclosure:Bay option type supported\n", "QUILLARC");
        return 0;
    }
    const bool read = ReadEnclBay(text, encl, bay);
    if (!read) PalPrintf("%s: Invalid Encl:Bay value specified for disk : \"%s\"!\n", "QUILLARC", text);
    return read ? 1 : 0;
}

bool ReadEnclBay(const char* text, uint32_t* encl, uint32_t* bay) {
    *encl = 0;
    *bay = 0;
    char work[kWorkBufferSize];
    uint32_t length = 0;
    while (text[length] != '\0' && text[length] != ':') ++length;
    // An enclosure part that does not fit the work buffer cannot name a real
    // enclosure; it is refused like any other malformed pair.
    int result = (text[length] == ':' && length < kWorkBufferSize) ? 1 : 0;
    if (result) {
        PalMemCpy(work, text, length);
        work[length] = '\0';
        const char* bayText = text + length + 1;
        if (!PalStrToNum(work, encl) || !PalStrToNum(bayText, bay)) result = 0;
        if (result && ((*encl == 0 && text[0] != '0') || (*bay == 0 && bayText[0] != '0'))) result = 0;
    }
    return result != 0;
}

int PopulateDeviceInfoList(Controller* controller) {
    g_devices.Release();
    uint32_t count = 0;
    if (QvsLib2GetDeviceCount(&controller->adapter.adapterKey, &count) != kQvsOk) return 0;
    // Beyond the list's capacity drives are not found rather than written past it.
    count = Capped(count, kDeviceListCapacity);
    for (uint32_t i = 0; i < count; ++i) {
        auto* entry = static_cast<DeviceInfo*>(PalMalloc(sizeof(DeviceInfo)));
        if (entry == nullptr) return 0;
        g_devices.entries[g_devices.count++] = entry;
        uint32_t size = sizeof(DeviceInfo);
        if (QvsLib2GetDeviceInfo(&controller->adapter.adapterKey, i, nullptr, entry, &size) != kQvsOk) return 0;
    }
    return 1;
}

int PopulateHotSpareInfoList(Controller* controller) {
    g_hotSpares.Release();
    uint32_t count = 0;
    if (QvsLib2GetHotSpareCount(&controller->adapter.adapterKey, &count) != kQvsOk) return 0;
    count = Capped(count, kHotSpareListCapacity);
    for (uint32_t i = 0; i < count; ++i) {
        auto* entry = static_cast<HotSpareInfo*>(PalMalloc(sizeof(HotSpareInfo)));
        if (entry == nullptr) return 0;
        g_hotSpares.entries[g_hotSpares.count++] = entry;
        uint32_t size = sizeof(HotSpareInfo);
        if (QvsLib2GetHotSpareInfo(nullptr, i, &controller->adapter.adapterKey, 1, entry, &size) != kQvsOk) return 0;
    }
    return 1;
}

int PopulatePhysDiskInfoList(Controller* controller) {
    g_physDisks.Release();
    uint32_t volumes = 0;
    if (QvsLib2GetVolumeCount(&controller->adapter.adapterKey, &volumes) != kQvsOk) return 0;
    bool memberFailed = false;
    for (uint32_t v = 0; v < volumes && !memberFailed; ++v) {
        const PalBlock<VolumeInfo> volume;
        if (!volume) return 1;
        uint32_t size = sizeof(VolumeInfo);
        if (QvsLib2GetVolumeInfo(nullptr, v, &controller->adapter.adapterKey, 1, volume.get(), &size) != kQvsOk) return 1;
        if (volume->status.enabled != 1) continue;
        uint32_t members = 0;
        if (QvsLib2GetVolumePhysDiskCount(&volume->volumeKey, &members) != kQvsOk) return 1;
        // The count only ever covers entries that were allocated; a member
        // that could not be read stays as a zero-filled entry.
        for (uint32_t k = 0; k < members; ++k) {
            if (g_physDisks.count == kPhysDiskListCapacity) break;
            auto* entry = static_cast<PhysDiskInfo*>(PalMalloc(sizeof(PhysDiskInfo)));
            if (entry == nullptr) {
                memberFailed = true;
                break;
            }
            g_physDisks.entries[g_physDisks.count++] = entry;
            uint32_t entrySize = sizeof(PhysDiskInfo);
            if (QvsLib2GetPhysDiskInfo(nullptr, k, &volume->volumeKey, 1, entry, &entrySize) != kQvsOk) {
                PalMemSet(entry, 0, sizeof(PhysDiskInfo));
                memberFailed = true;
                break;
            }
        }
    }
    return 1;
}

int GetDeviceInfoFromEncBayNum(Controller* controller, const char* text, DeviceInfo* out) {
    return FindInList(controller, text, out, g_devices, PopulateDeviceInfoList,
                      [](const DeviceInfo& d) { return IsDiskType(d); });
}

DriveLookup FindDeviceAt(Controller* controller, const char* text, DeviceInfo* out) {
    uint32_t encl = 0, bay = 0;
    if (!ReadEnclBay(text, &encl, &bay)) return DriveLookup::NotFound;
    if (!PopulateDeviceInfoList(controller)) return DriveLookup::Unread;
    return SearchList(encl, bay, out, g_devices, [](const DeviceInfo& d) { return IsDiskType(d); })
               ? DriveLookup::Found
               : DriveLookup::NotFound;
}

int GetHotSpareInfoFromEncBayNum(Controller* controller, const char* text, HotSpareInfo* out) {
    return FindInList(controller, text, out, g_hotSpares, PopulateHotSpareInfoList,
                      [](const HotSpareInfo&) { return true; });
}

int GetPhysDiskInfoFromEncBayNum(Controller* controller, const char* text, PhysDiskInfo* out) {
    return FindInList(controller, text, out, g_physDisks, PopulatePhysDiskInfoList,
                      [](const PhysDiskInfo&) { return true; });
}

void ReleaseDeviceLists() {
    g_devices.Release();
    g_hotSpares.Release();
    g_physDisks.Release();
}

bool HasColon(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text == ':') return true;
    }
    return false;
}

bool ParseDriveArgument(Controller* controller, const char* text, const char* usage, const char* leaving,
                        uint32_t* encl, uint32_t* bay) {
    if (ParseEnclBay(controller, text, kEnclBayForm, encl, bay)) return true;
    PalDebugPrintf(4, "%s", leaving);
    PalPrintf("QUILLARC: Invalid parameter for drive identification. \n");
    PalPrintf("%s\n", usage);
    return false;
}
