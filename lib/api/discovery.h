// The adapters of the machine and their records.
#pragma once

#include <stdint.h>

#include "lib/api/records.h"
#include "lib/api/status.h"

// Discovers the adapters once per context; count is written whatever the
// status.
QvsLib2Status QvsLib2GetAdapterCount(uint32_t* count, uint32_t flags);
// By key when adapterKey is not null, else by index in discovery order.
QvsLib2Status QvsLib2GetAdapterInfo(uint32_t index, const uint32_t* adapterKey, AdapterInfo* buffer, uint32_t size);

// The discovery word the command layer passes.
constexpr uint32_t kDiscoveryOptions = 0x84000202;

// PCI vendor IDs of the adapters: the controller vendor's, and the OEM's.
constexpr uint16_t kVendorIdOrvanta = 0xF0C1;
constexpr uint16_t kVendorIdOem = 0xF0C2;
