// Adapter services that no command of the program uses: Port Facts, firmware
// download, toolbox, SMP passthrough, SAS IO unit control, SCSI task
// management and the driver's event log.
#pragma once

#include <stdint.h>

#include "lib/request.h"
#include "lib/status.h"

#pragma pack(push, 4)

// One SMP frame to an expander. The request and response buffers hold SMP
// frames without their CRC, which the controller adds and checks itself.
struct SmpPassthrough {
    uint32_t recordSize;  // must be sizeof(SmpPassthrough), else 21
    uint64_t sasAddress;  // the expander's
    uint32_t requestLength;
    uint32_t responseCapacity;
    uint32_t responseLength;  // out: response bytes the controller reported
    uint32_t sasStatus;       // out
    uint32_t timeoutSeconds;  // 0: the transport's default
    QvsLib2LastStatus status; // out, whatever the outcome
    void* request;
    void* response;
};

// What a task-management request reports besides the IOCStatus.
struct TaskManagementReply {
    QvsLib2LastStatus status;
    uint32_t responseCode;
    uint32_t terminationCount;
};

constexpr uint32_t kEventDataSize = 48;

// One event from the driver's log, oldest first.
struct EventRecord {
    uint32_t event;
    uint32_t context;  // the driver's sequence number, rising by one per event
    uint8_t data[kEventDataSize];  // the first bytes of the event's data
};

constexpr uint32_t kEventTypeWords = 4;

struct EventQuery {
    uint32_t logCapacity;  // events the driver keeps
    uint32_t entriesHeld;
    uint32_t types[kEventTypeWords];  // bit n of word n/32: event n is logged
};

#pragma pack(pop)

static_assert(sizeof(TaskManagementReply) == 24, "task management reply record");
static_assert(sizeof(EventRecord) == 56, "event record");
static_assert(sizeof(EventQuery) == 24, "event query record");
#if __SIZEOF_POINTER__ == 4
static_assert(sizeof(SmpPassthrough) == 56, "SMP passthrough record");
#else
static_assert(sizeof(SmpPassthrough) == 64, "SMP passthrough record");
#endif

// Copies min(*size, 28) bytes of the port's facts; *size becomes 0 on failure.
QvsLib2Status QvsLib2GetPortFacts(const uint32_t* adapterKey, uint32_t port, void* buffer, uint32_t* size,
                                  QvsLib2LastStatus* status);

// One piece of an image; lastSegment nonzero on the final piece.
QvsLib2Status QvsLib2DownloadFirmware(const uint32_t* adapterKey, uint8_t imageType, uint32_t offset,
                                      const void* data, uint32_t length, uint32_t lastSegment,
                                      QvsLib2LastStatus* status);

// Clears the persistent data one selector names; other selectors give 23.
QvsLib2Status QvsLib2ToolboxClean(const uint32_t* adapterKey, uint32_t selector, QvsLib2LastStatus* status);
// Runs one command of the controller's diagnostic console. *outputSize is the
// capacity of output in, the length of the answer out; the answer is always
// terminated.
QvsLib2Status QvsLib2ToolboxDiagCommand(const uint32_t* adapterKey, const char* command, char* output,
                                        uint32_t* outputSize, QvsLib2LastStatus* status);

QvsLib2Status QvsLib2SmpPassthrough(const uint32_t* adapterKey, SmpPassthrough* record);

// parameter: a phy number (operations 6-8) or a device handle (13, 16, 17);
// operations with bit 7 set take it as a device handle, unchecked.
QvsLib2Status QvsLib2SasIoUnitControl(const uint32_t* adapterKey, uint8_t operation, uint32_t parameter,
                                      QvsLib2LastStatus* status);

// The device by key, or without one by bus 0, targetId and lun among the
// adapter's devices.
QvsLib2Status QvsLib2TaskManagement(const uint32_t* adapterKey, const uint32_t* deviceKey, uint32_t targetId,
                                    uint32_t lun, uint8_t taskType, uint8_t messageFlags,
                                    TaskManagementReply* reply);

// The oldest event not yet delivered by this context; 33 when none is queued.
QvsLib2Status QvsLib2GetEvent(const uint32_t* adapterKey, EventRecord* record);
QvsLib2Status QvsLib2QueryEvents(const uint32_t* adapterKey, EventQuery* query);
QvsLib2Status QvsLib2EnableEvents(const uint32_t* adapterKey, const uint32_t types[kEventTypeWords]);
