#include "lib/objects.h"

#include "lib/context.h"

void AssignKey(ObjectIdentity& id, uint32_t objectClass, uint32_t iocNumber) {
    const uint32_t key = (objectClass << 24) | (g_library->keySerial++ & 0x00FFFFFF);
    id.key = key;
    id.keyAgain = key;
    id.classWord = (objectClass << 24) | 1;
    id.iocNumber = iocNumber;
}

QvsLib2Status FindAdapter(const uint32_t* key, AdapterObject** out) {
    *out = nullptr;
    if (key == nullptr || g_library == nullptr) return kQvsNoSuchAdapter;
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
