// What volume creation and hot-spare creation both ask of the adapter and
// of a candidate drive.
#pragma once

#include <stdint.h>

#include "lib/compatibility.h"
#include "lib/objects.h"
#include "lib/api/volume_create.h"

struct AdapterRaidLimits {
    bool ioc6Read;
    uint8_t ioc6[60];
    uint32_t configuredDisks;   // RAID configuration page 0
    uint32_t configuredSpares;
    uint32_t configuredVolumes;
};

// IOC page 6 and the active RAID configuration; a configuration that does not
// exist yet counts as empty.
QvsLib2Status ReadRaidLimits(AdapterObject& adapter, AdapterRaidLimits& limits);
uint32_t Ioc6Byte(const AdapterRaidLimits& limits, uint32_t offset);

// 4096 when the firmware offers 4K sectors and manufacturing page 10 does not
// switch the mode off; 512 otherwise.
uint32_t AdapterBlockMode(AdapterObject& adapter);

// The invalid-drive value: reason in bits 24-31, then bus << 8 | target.
uint32_t InvalidDriveValue(uint32_t reason, uint32_t bus, uint32_t target);
// 0 when the drive may take a RAID role, else the reason.
uint32_t UnsuitabilityReason(const DeviceObject& device, uint32_t blockMode);

// The space the controller keeps on every member for its metadata, from
// manufacturing page 4 and IOC page 6.
uint64_t MetadataReserve(AdapterObject& adapter);
// Capacity less that reserve.
uint64_t UsableSize(const DeviceIdentity& identity, uint64_t reserve);
// What a new volume can take of a member: the firmware rounds the drive down
// to whole MiB before it keeps the reserve.
uint64_t MemberSpace(const DeviceIdentity& identity, uint64_t reserve);

enum class DriveKind { Sas, Sata, Neither };
// From SAS device page 0; Neither also when the page cannot be read.
DriveKind KindOfDevice(AdapterObject& adapter, uint16_t devHandle, bool* pageRead = nullptr);

// The mix bits of two drives the firmware found not compatible.
uint32_t MixBits(const CompatibilityResult& first, const CompatibilityResult& second, uint32_t blockMode,
                 bool piBitsApply);

// Layouts that keep two copies of every block.
bool IsMirroredType(uint32_t volumeType);

// Hot spares of the adapter in the global pool.
uint32_t GlobalHotSpareCount(const AdapterObject& adapter);

// Reads manufacturing page 10's flags word at offset 12 (and the word at 4).
QvsLib2Status ReadMfg10(AdapterObject& adapter, uint32_t* flags, uint32_t* raid10Word = nullptr);

// Appends one finding: 768 when appended (or with no list), 17 for a list
// smaller than 72 bytes, 20 when it is full.
QvsLib2Status AppendCreateError(CreateErrorList* list, uint32_t code, uint64_t value);

// The largest size worth offering in a message, in megabytes.
uint64_t RoundedMaximumMb(uint64_t bytes);
