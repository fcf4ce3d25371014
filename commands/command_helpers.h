// Small pieces the RAID commands share: a record held in Pal memory, the
// last request's status lines, and the byte order of the few frames a
// command builds itself (LOCATE, ACTIVATE).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frontend/pal.h"
#include "lib/qvslib2.h"

struct Controller;

// A zero-filled record from PalMalloc, released on every way out.
template <typename T>
class PalRecord {
public:
    PalRecord() : record_(static_cast<T*>(PalMalloc(sizeof(T)))) {}
    ~PalRecord() { PalFree(record_); }
    PalRecord(const PalRecord&) = delete;
    PalRecord& operator=(const PalRecord&) = delete;

    bool Ok() const { return record_ != nullptr; }
    T* Get() const { return record_; }
    T* operator->() const { return record_; }
    T& operator*() const { return *record_; }

private:
    T* record_;
};

// "<prefix>: IocStatus = %x IocLogInfo = %x" from the last request, on the
// console, or only at the given diagnostic level.
void PrintLastIocStatus();
void DebugLastIocStatus(uint32_t level);

// Finds the volume whose ID (device handle) is id and copies its record.
// Found; NotFound (the caller names the ID its own way); or Failed after the
// reason was printed: no volumes, or a library failure (diagnostics only).
enum class VolumeLookup { Found, NotFound, Failed };
VolumeLookup FindVolumeById(Controller* controller, uint32_t id, VolumeInfo* out);

// Sends a frame the command built itself, with the request signature so the
// reply's status is taken; 0 when the exchange took place, and then
// *status holds the reply's IOCStatus (without its log-info bit).
QvsLib2Status IssueOwnFrame(Controller* controller, uint8_t* frame, uint32_t frameSize, uint8_t* reply,
                            uint32_t replySize, uint32_t timeoutSeconds, uint32_t dataElementOffset,
                            QvsLib2LastStatus* status);

// Little-endian fields of a request or reply frame.
namespace frame {
void Put16(uint8_t* frame, size_t offset, uint16_t value);
void Put32(uint8_t* frame, size_t offset, uint32_t value);
uint16_t Get16(const uint8_t* frame, size_t offset);
uint32_t Get32(const uint8_t* frame, size_t offset);
}  // namespace frame
