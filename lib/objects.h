// The library's objects and their keys. Callers only ever see keys: the top
// byte is the class, the low 24 bits a serial shared by all classes.
#pragma once

#include <stdint.h>

#include "lib/records.h"
#include "lib/status.h"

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
    char node[32];
    uint8_t iocFacts[kIocFactsSize];
    struct DeviceObject* devices;
    struct VolumeObject* volumes;
    struct PhysDiskObject* hotSpares;
    uint32_t informationComplete;
    AdapterInfo info;
    void* eventFirst;
    void* eventLast;
    uint32_t irEnabled;
    uint32_t currentGeneration;
    uint32_t secondSeries;
    uint32_t flashAccelerator;
    AdapterObject* next;
};

// Fills an identity block with a fresh key of the given class.
void AssignKey(ObjectIdentity& id, uint32_t objectClass, uint32_t iocNumber);

// Adapter look-up by key: 54 for a null pointer or an unknown adapter, 48 for
// a key of another class.
QvsLib2Status FindAdapter(const uint32_t* key, AdapterObject** out);
AdapterObject* AdapterAt(uint32_t index);
