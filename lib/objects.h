// The library's objects and their keys. Callers only ever see keys: the top
// byte is the class, the low 24 bits a serial shared by all classes.
#pragma once

#include <stdint.h>

#include "lib/api/adapter_state.h"
#include "lib/api/records.h"
#include "lib/api/request.h"
#include "lib/api/status.h"
#include "lib/api/wire/ioc_facts.h"
#include "platform/pal.h"

constexpr uint32_t kClassAdapter = 0x01;
constexpr uint32_t kClassDevice = 0x02;
constexpr uint32_t kClassPhysDisk = 0x08;
constexpr uint32_t kClassVolume = 0x10;

inline uint32_t KeyClass(uint32_t key) { return key >> 24; }

// The block every object starts with.
struct ObjectIdentity {
    uint32_t key;
    uint32_t keyAgain;
    uint32_t classWord;  // class << 24 | 1
    uint32_t iocNumber;
    uint32_t bus;
    uint32_t target;
    uint8_t lun;
};

enum class AdapterFamily : uint8_t { None, Oem, Previous, Flash, Current, CurrentSecondSeries };

struct AdapterObject {
    ObjectIdentity id;
    uint16_t pciVendorId;
    uint16_t pciDeviceId;
    uint16_t subsystemVendorId;
    uint16_t subsystemDeviceId;
    uint32_t pciLocation;
    const void* transportHandle;  // from the build's discovery; only the transport looks into it
    uint8_t iocFacts[kIocFactsSize];
    struct DeviceObject* devices;
    struct VolumeObject* volumes;
    struct PhysDiskObject* hotSpares;
    uint32_t informationComplete;
    AdapterInfo info;
    void* eventFirst;
    void* eventLast;
    uint32_t irEnabled;
    // How the last scan of devices, volumes and hot spares ended: a scan
    // cut short leaves lists that are not the controller's.
    QvsLib2Status scanStatus;
    uint32_t currentGeneration;
    uint32_t secondSeries;
    uint32_t flashAccelerator;
    // A read that discovery needed failed: the object model was built on a
    // guess (IR taken as off, devices or volumes missing), so the adapter is
    // reported unreadable for the rest of the run instead of empty.
    uint32_t unreadable;
    // Once the adapter is seen down, nothing more is sent to it: each
    // request would only wait out its timeout again.
    AdapterState down;
    AdapterObject* next;
};

constexpr uint32_t kPeripheralDisk = 0x00;
constexpr uint32_t kPeripheralEnclosure = 0x0D;
constexpr uint32_t kPeripheralZoned = 0x14;
constexpr uint32_t kPeripheralRaidVolume = 29;
constexpr uint32_t kPeripheralUnknown = 31;

struct DeviceObject {
    ObjectIdentity id;
    AdapterObject* adapter;
    uint32_t peripheralType;
    uint32_t bus;
    uint32_t target;
    uint8_t lun;
    uint32_t infoFilled;
    // Why the scan could not identify the device (kQvsOk when it could), and
    // the firmware's answer to the request that failed.
    QvsLib2Status identityStatus;
    QvsLib2LastStatus identityFailure;
    DeviceInfo info;
    DeviceObject* next;
};

struct PhysDiskObject {
    ObjectIdentity id;  // a member's bus and target are those of its volume
    AdapterObject* adapter;
    uint32_t bus;       // the drive's own
    uint32_t target;
    PhysDiskInfo info;
    PhysDiskObject* next;
};

struct VolumeObject {
    ObjectIdentity id;  // the host's bus and target of the volume; 0/0 when inactive
    AdapterObject* adapter;
    uint8_t volumeType;
    uint16_t devHandle;
    PhysDiskObject* members;
    uint8_t hotSparePool;
    VolumeObject* next;
};

// Fills an identity block with a fresh key of the given class.
void AssignKey(ObjectIdentity& id, uint32_t objectClass, uint32_t iocNumber);

// Adapter look-up by key: 54 for a null pointer or an unknown adapter, 48 for
// a key of another class.
QvsLib2Status FindAdapter(const uint32_t* key, AdapterObject** out);
AdapterObject* AdapterAt(uint32_t index);
// By key when it is not null (FindAdapter), else by index: 50 past the
// last adapter, 1 when the list ends early.
QvsLib2Status SelectAdapter(uint32_t index, const uint32_t* key, AdapterObject** out);

// Look-ups across every adapter; 48 when the key is null or unknown.
QvsLib2Status FindDevice(const uint32_t* key, DeviceObject** out);
QvsLib2Status FindVolume(const uint32_t* key, VolumeObject** out);
QvsLib2Status FindPhysDisk(const uint32_t* key, PhysDiskObject** out);

// Copies the smaller of the caller's size and the record's size, and says
// how much was copied.
inline void CopyRecordOut(const void* record, uint32_t recordSize, void* buffer, uint32_t* size) {
    if (buffer == nullptr || size == nullptr) return;
    const uint32_t n = *size < recordSize ? *size : recordSize;
    PalMemCpy(buffer, record, n);
    *size = n;
}

// Takes element out of a singly linked list (its memory stays the caller's).
template <typename T>
void UnlinkObject(T*& head, T* element) {
    for (T** link = &head; *link != nullptr; link = &(*link)->next) {
        if (*link == element) {
            *link = element->next;
            return;
        }
    }
}

// Appends to a singly linked list through the element's next field.
template <typename T>
void AppendObject(T*& head, T* element) {
    T** tail = &head;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = element;
}

template <typename T>
uint32_t CountObjects(const T* head) {
    uint32_t n = 0;
    for (; head != nullptr; head = head->next) ++n;
    return n;
}

template <typename T>
T* ObjectAt(T* head, uint32_t index) {
    for (; head != nullptr && index > 0; --index) head = head->next;
    return head;
}

template <typename T>
void ReleaseObjects(T*& head) {
    while (head != nullptr) {
        T* next = head->next;
        PalFree(head);
        head = next;
    }
}
