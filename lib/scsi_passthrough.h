// SCSI commands of the library's own scan.
#pragma once

#include <stdint.h>

#include "lib/api/scsi_passthrough.h"
#include "lib/objects.h"

// A data-in command of the scan, into the caller's buffer directly.
QvsLib2Status ScsiRead(AdapterObject& adapter, bool physDisk, uint16_t devHandle, uint8_t lun, const uint8_t* cdb,
                       uint8_t cdbLength, void* data, uint32_t length, uint32_t timeoutSeconds = 0);

// The sense key of fixed or descriptor-format sense data; 0 for other formats.
uint8_t SenseKey(const uint8_t* sense);
