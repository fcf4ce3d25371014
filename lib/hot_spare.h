// The checks that decide whether a drive can be a hot spare for a volume.
#pragma once

#include <stdint.h>

#include "lib/objects.h"
#include "lib/api/hot_spare.h"

// A new spare (a device) or an existing one (a physical disk, device null).
struct HotSpareCandidate {
    AdapterObject* adapter;
    uint32_t key;
    uint16_t devHandle;
    const DeviceIdentity* identity;
    DeviceObject* device;
};

// 0 when the drive can protect the volume; findings go into errors (may be
// null). undecided (may be null) is set when a check could not be carried
// out: then a refusal is no proof that the drive does not fit.
QvsLib2Status CheckHotSpareFor(const HotSpareCandidate& candidate, VolumeObject& volume, CreateErrorList* errors,
                               bool* undecided = nullptr);
