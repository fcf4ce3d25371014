// Counts and records of the object model, as the command layer walks it.
#include "lib/api/qvslib2.h"
#include "lib/context.h"
#include "lib/objects.h"
#include "platform/pal.h"

namespace {

template <typename Get>
QvsLib2Status CountOnAdapter(const uint32_t* adapterKey, uint32_t* count, Get list) {
    if (count != nullptr) *count = 0;
    if (adapterKey == nullptr) return kQvsInvalidKey;
    AdapterObject* a = nullptr;
    const QvsLib2Status status = FindAdapter(adapterKey, &a);
    if (status != kQvsOk) return status;
    if (count != nullptr) *count = CountObjects(list(*a));
    // What a failed scan found is not the whole list.
    return a->scanStatus;
}

}  // namespace

QvsLib2Status QvsLib2GetDeviceCount(const uint32_t* adapterKey, uint32_t* count) {
    return CountOnAdapter(adapterKey, count, [](AdapterObject& a) { return a.devices; });
}

QvsLib2Status QvsLib2GetVolumeCount(const uint32_t* adapterKey, uint32_t* count) {
    return CountOnAdapter(adapterKey, count, [](AdapterObject& a) { return a.volumes; });
}

QvsLib2Status QvsLib2GetHotSpareCount(const uint32_t* adapterKey, uint32_t* count) {
    return CountOnAdapter(adapterKey, count, [](AdapterObject& a) { return a.hotSpares; });
}

QvsLib2Status QvsLib2GetVolumePhysDiskCount(const uint32_t* volumeKey, uint32_t* count) {
    if (count != nullptr) *count = 0;
    VolumeObject* v = nullptr;
    const QvsLib2Status status = FindVolume(volumeKey, &v);
    if (status != kQvsOk) return status;
    if (count != nullptr) *count = CountObjects(v->members);
    return kQvsOk;
}

QvsLib2Status QvsLib2GetDeviceInfo(const uint32_t* adapterKey, uint32_t index, const uint32_t* deviceKey,
                                   void* buffer, uint32_t* size) {
    DeviceObject* d = nullptr;
    if (deviceKey != nullptr) {
        const QvsLib2Status status = FindDevice(deviceKey, &d);
        if (status != kQvsOk) return status;
    } else {
        AdapterObject* a = nullptr;
        const QvsLib2Status status = FindAdapter(adapterKey, &a);
        if (status != kQvsOk) return status;
        if (index >= CountObjects(a->devices)) return kQvsInvalidKey;
        d = ObjectAt(a->devices, index);
        if (d == nullptr) return kQvsFailed;
    }
    CopyRecordOut(&d->info, sizeof d->info, buffer, size);
    if (d->identityStatus == kQvsOk) return kQvsOk;
    // The caller learns where the device is, and the firmware's answer to
    // the identification that failed, as if it had just been asked.
    if (g_library != nullptr) g_library->lastStatus = d->identityFailure;
    return kQvsDeviceUnidentified;
}
