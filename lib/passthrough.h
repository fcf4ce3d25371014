// SCSI and SATA commands sent to drives through the controller.
#pragma once

#include <stdint.h>

#include "lib/objects.h"
#include "lib/request.h"
#include "lib/status.h"

constexpr uint32_t kSenseSize = 252;

struct ScsiPassthrough {
    uint32_t recordSize;
    uint8_t reserved[16];
    uint8_t cdbLength;
    uint8_t cdb[32];
    uint8_t sense[kSenseSize];
    uint32_t direction;  // kScsiDataOut or kScsiDataIn
    uint32_t dataLength;
    void* data;
    uint32_t scsiStatus;
    uint32_t timeoutSeconds;
    uint32_t iocStatus;
    uint32_t iocLogInfo;
};

constexpr uint32_t kScsiDataIn = 0;
constexpr uint32_t kScsiDataOut = 1;
constexpr uint32_t kScsiStatusCheckCondition = 2;
constexpr uint32_t kScsiMaxAttempts = 3;

struct SataPassthrough {
    uint32_t recordSize;
    uint32_t objectKey;
    uint32_t executeDiagnostic;
    uint32_t dma;
    uint32_t pio;
    uint32_t dataTransfer;
    uint32_t write;
    uint32_t read;
    uint32_t dataOutLength;  // out: the transfer count
    uint32_t dataInLength;
    QvsLib2LastStatus status;
    uint32_t sasStatus;
    uint32_t statusControl;
    void* dataOut;
    void* dataIn;
    uint32_t timeoutSeconds;
    uint8_t commandFis[20];
    uint8_t statusFis[20];
};

// The command of the record to a device (class 0x02) or RAID physical disk
// (class 0x08); data is staged through a library buffer.
QvsLib2Status QvsLib2ScsiPassthrough(const uint32_t* objectKey, ScsiPassthrough* record);
QvsLib2Status QvsLib2SataPassthrough(const uint32_t* adapterKey, SataPassthrough* record);

// A data-in command of the scan, into the caller's buffer directly.
QvsLib2Status ScsiRead(AdapterObject& adapter, bool physDisk, uint16_t devHandle, uint8_t lun, const uint8_t* cdb,
                       uint8_t cdbLength, void* data, uint32_t length, uint32_t timeoutSeconds = 0);

// The sense key of fixed or descriptor-format sense data; 0 for other formats.
uint8_t SenseKey(const uint8_t* sense);
