// The controller library's public operations, used by the command layer.
#pragma once

#include <stdint.h>

#include "lib/records.h"
#include "lib/compatibility.h"
#include "lib/config_page.h"
#include "lib/passthrough.h"
#include "lib/physdisk_info.h"
#include "lib/raid_action.h"
#include "lib/volume_create.h"
#include "lib/volume_info.h"
#include "lib/ioc_facts.h"
#include "lib/request.h"
#include "lib/services.h"
#include "lib/status.h"

// Creates the library's one context, replacing any earlier one.
QvsLib2Status QvsLib2Init();

// Sends one request; a firmware error is reported through the status block
// and the last status, not as a failed call.
QvsLib2Status QvsLib2IssueRequest(QvsLib2Request* request);
QvsLib2Status QvsLib2GetLastStatus(QvsLib2LastStatus* status);
QvsLib2Status QvsLib2GetLibraryVersion(QvsLib2LibraryVersion* version);

// Discovers the adapters once per context; count is written whatever the
// status.
QvsLib2Status QvsLib2GetAdapterCount(uint32_t* count, uint32_t flags);
// By key when adapterKey is not null, else by index in discovery order.
QvsLib2Status QvsLib2GetAdapterInfo(uint32_t index, const uint32_t* adapterKey, AdapterInfo* buffer, uint32_t size);

// The discovery word the command layer passes.
constexpr uint32_t kDiscoveryOptions = 0x84000202;

// The object model (counts are written even when the look-up fails).
QvsLib2Status QvsLib2GetDeviceCount(const uint32_t* adapterKey, uint32_t* count);
QvsLib2Status QvsLib2GetVolumeCount(const uint32_t* adapterKey, uint32_t* count);
QvsLib2Status QvsLib2GetHotSpareCount(const uint32_t* adapterKey, uint32_t* count);
QvsLib2Status QvsLib2GetVolumePhysDiskCount(const uint32_t* volumeKey, uint32_t* count);
// By key when deviceKey is not null, else by index in the adapter's list.
QvsLib2Status QvsLib2GetDeviceInfo(const uint32_t* adapterKey, uint32_t index, const uint32_t* deviceKey,
                                   void* buffer, uint32_t* size);
// Releases the adapter's objects and scans it again.
QvsLib2Status QvsLib2RescanAdapter(const uint32_t* adapterKey);
