/*
 * Hands out object keys and finds objects by key or position in the library's lists. Every search
 * walks g_library's adapter list and then each adapter's own lists, and every finder first sets
 * its output to null so that a failed search leaves nothing behind.
 */
#include "lib/objects.h"

#include "lib/context.h"
#include "lib/transport.h"

void AssignKey(ObjectIdentity& id, uint32_t objectClass, uint32_t iocNumber) {
    // The serial is shared by all classes and wraps within 24 bits. For example, serial 5 with
    // class 0x08 gives 0x08000005, and serial 0x01000005 gives the same low bits.
    const uint32_t key = (objectClass << 24) | (g_library->keySerial++ & 0x00FFFFFF);
    id.key = key;
    id.keyAgain = key;
    id.classWord = (objectClass << 24) | 1;
    id.iocNumber = iocNumber;
}

QvsLib2Status FindAdapter(const uint32_t* key, AdapterObject** out) {
    *out = nullptr;
    if (key == nullptr || g_library == nullptr) return kQvsNoSuchAdapter;
    // A key of another class is turned away before any adapter is searched.
    if (KeyClass(*key) != kClassAdapter) return kQvsInvalidKey;
    for (AdapterObject* a = g_library->adapters; a != nullptr; a = a->next) {
        if (a->id.key == *key) {
            *out = a;
            return kQvsOk;
        }
    }
    return kQvsNoSuchAdapter;
}

AdapterObject* AdapterAt(uint32_t index) {
    AdapterObject* a = g_library != nullptr ? g_library->adapters : nullptr;
    for (; a != nullptr && index > 0; --index) a = a->next;
    return a;
}

QvsLib2Status SelectAdapter(uint32_t index, const uint32_t* key, AdapterObject** out) {
    if (key != nullptr) return FindAdapter(key, out);
    *out = nullptr;
    // The index is checked against the adapter count. A list shorter than that count then yields
    // kQvsFailed instead of a null adapter with success.
    if (g_library == nullptr || index >= g_library->adapterCount) return kQvsIndexOutOfRange;
    *out = AdapterAt(index);
    return *out != nullptr ? kQvsOk : kQvsFailed;
}

QvsLib2Status FindDevice(const uint32_t* key, DeviceObject** out) {
    *out = nullptr;
    if (key == nullptr || g_library == nullptr) return kQvsInvalidKey;
    for (AdapterObject* a = g_library->adapters; a != nullptr; a = a->next) {
        for (DeviceObject* d = a->devices; d != nullptr; d = d->next) {
            if (d->id.key == *key) {
                *out = d;
                return kQvsOk;
            }
        }
    }
    return kQvsInvalidKey;
}

QvsLib2Status FindVolume(const uint32_t* key, VolumeObject** out) {
    *out = nullptr;
    if (key == nullptr || g_library == nullptr) return kQvsInvalidKey;
    for (AdapterObject* a = g_library->adapters; a != nullptr; a = a->next) {
        for (VolumeObject* v = a->volumes; v != nullptr; v = v->next) {
            if (v->id.key == *key) {
                *out = v;
                return kQvsOk;
            }
        }
    }
    return kQvsInvalidKey;
}

namespace {
PhysDiskObject* FindInList(PhysDiskObject* head, uint32_t key) {
    for (; head != nullptr; head = head->next) {
        if (head->id.key == key) return head;
    }
    return nullptr;
}
}  // namespace

// Disks are looked for adapter by adapter: first in each volume's member list, then in that
// adapter's hot spares. A key therefore finds a member or a spare alike.
QvsLib2Status FindPhysDisk(const uint32_t* key, PhysDiskObject** out) {
    *out = nullptr;
    if (key == nullptr || g_library == nullptr) return kQvsInvalidKey;
    for (AdapterObject* a = g_library->adapters; a != nullptr; a = a->next) {
        for (VolumeObject* v = a->volumes; v != nullptr; v = v->next) {
            if ((*out = FindInList(v->members, *key)) != nullptr) return kQvsOk;
        }
        if ((*out = FindInList(a->hotSpares, *key)) != nullptr) return kQvsOk;
    }
    return kQvsInvalidKey;
}

// The transport receives only the IOC number and the opaque discovery handle.
TransportAdapter CarrierOf(const AdapterObject& adapter) { return {adapter.id.iocNumber, adapter.transportHandle}; }
