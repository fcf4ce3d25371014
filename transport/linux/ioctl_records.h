// The records of the SAS driver's control device, as the driver expects them
// from a process of this pointer width. Request numbers encode the record
// size, so a 64-bit process sends larger command records than a 32-bit one.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace ctl {

constexpr uint32_t IoctlReadWrite(uint32_t number, uint32_t size) {
    return 0xC0000000u | (size << 16) | (static_cast<uint32_t>('L') << 8) | number;
}

struct Header {
    uint32_t iocNumber;
    uint32_t portNumber;  // always 0
    uint32_t maxDataSize;  // size of the whole record
};

struct AdapterInfoRecord {
    Header header;
    uint32_t adapterType;
    uint32_t portNumber;
    uint32_t pciDeviceId;
    uint32_t hardwareRevision;
    uint32_t subsystemDeviceId;
    uint32_t subsystemVendorId;
    uint32_t reserved;
    uint32_t firmwareVersion;
    uint32_t biosVersion;
    char driverVersion[32];
    uint8_t reserved2;
    uint8_t scsiId;
    uint16_t reserved3;
    uint32_t pciLocation;
    uint32_t pciSegment;
};

struct CommandRecord {
    Header header;
    uint32_t timeoutSeconds;
    void* replyBuffer;
    void* dataInBuffer;
    void* dataOutBuffer;
    void* senseBuffer;
    uint32_t maxReplyBytes;
    uint32_t dataInSize;
    uint32_t dataOutSize;
    uint32_t maxSenseBytes;
    uint32_t dataSgeOffset;  // request frame length in 32-bit words
    uint32_t requestFrame[1];  // the frame continues past the record
};

struct MappingRecord {
    Header header;
    uint32_t targetId;
    uint32_t bus;
    uint16_t devHandle;
    uint16_t reserved;
};

constexpr uint32_t kEventTypeWords = 4;
constexpr uint32_t kDriverEventDataWords = 48;

// The driver's event log: how big it is and which events it records.
struct EventQueryRecord {
    Header header;
    uint16_t logCapacity;
    uint16_t entriesHeld;
    uint32_t types[kEventTypeWords];
};

struct EventEnableRecord {
    Header header;
    uint32_t types[kEventTypeWords];
};

struct DriverEvent {
    uint32_t event;
    uint32_t context;
    uint32_t data[kDriverEventDataWords];
};

// The report carries as many events as the header's maximum data size has
// room for; the request number is that of a record with one.
struct EventReportRecord {
    Header header;
    DriverEvent events[1];
};

static_assert(sizeof(AdapterInfoRecord) == 92, "adapter information record");
static_assert(sizeof(EventQueryRecord) == 32 && offsetof(EventQueryRecord, types) == 16, "event query record");
static_assert(sizeof(EventEnableRecord) == 28, "event enable record");
static_assert(sizeof(DriverEvent) == 200 && offsetof(EventReportRecord, events) == 12, "event report record");
static_assert(offsetof(AdapterInfoRecord, driverVersion) == 48 && offsetof(AdapterInfoRecord, scsiId) == 81 &&
                  offsetof(AdapterInfoRecord, pciLocation) == 84,
              "adapter information fields");
static_assert(sizeof(MappingRecord) == 24, "mapping record");
#if __SIZEOF_POINTER__ == 4
static_assert(sizeof(CommandRecord) == 56 && offsetof(CommandRecord, requestFrame) == 52, "command record, 32-bit");
#else
static_assert(sizeof(CommandRecord) == 72 && offsetof(CommandRecord, replyBuffer) == 16 &&
                  offsetof(CommandRecord, maxReplyBytes) == 48 && offsetof(CommandRecord, requestFrame) == 68,
              "command record, 64-bit");
#endif

constexpr uint32_t kAdapterInfoRequest = IoctlReadWrite(17, sizeof(AdapterInfoRecord));
constexpr uint32_t kCommandRequest = IoctlReadWrite(20, sizeof(CommandRecord));
constexpr uint32_t kMappingRequest = IoctlReadWrite(31, sizeof(MappingRecord));
constexpr uint32_t kEventQueryRequest = IoctlReadWrite(21, sizeof(EventQueryRecord));
constexpr uint32_t kEventEnableRequest = IoctlReadWrite(22, sizeof(EventEnableRecord));
constexpr uint32_t kEventReportRequest = IoctlReadWrite(23, sizeof(EventReportRecord));

#if __SIZEOF_POINTER__ == 4
static_assert(kAdapterInfoRequest == 0xC05C4C11, "adapter information request number");
static_assert(kCommandRequest == 0xC0384C14, "command request number");
static_assert(kMappingRequest == 0xC0184C1F, "mapping request number");
static_assert(kEventQueryRequest == 0xC0204C15, "event query request number");
static_assert(kEventEnableRequest == 0xC01C4C16, "event enable request number");
static_assert(kEventReportRequest == 0xC0D44C17, "event report request number");
#else
static_assert(kCommandRequest == 0xC0484C14, "command request number, 64-bit");
#endif

constexpr uint32_t kDefaultTimeoutSeconds = 10;

}  // namespace ctl
