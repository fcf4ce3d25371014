// ATA commands sent to SATA drives through the controller.
#pragma once

#include <stdint.h>

#include "lib/api/request.h"
#include "lib/api/status.h"

// Unlike the packed records, this one keeps the build's own alignment, so the width of its two
// pointers sets its size.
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
    // Twenty bytes each, the size of a SATA register FIS: the command going out and the status
    // coming back.
    uint8_t commandFis[20];
    uint8_t statusFis[20];
};

QvsLib2Status QvsLib2SataPassthrough(const uint32_t* adapterKey, SataPassthrough* record);
