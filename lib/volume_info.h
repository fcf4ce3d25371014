// The record of a RAID volume: settings from its pages, status from the
// firmware's indicator.
#pragma once

#include <stdint.h>

#include "lib/api/status.h"
#include "lib/api/volume_info.h"
#include "lib/objects.h"

QvsLib2Status FillVolumeInfo(VolumeObject& volume, VolumeInfo& record);
