// Small pieces the RAID commands share: a record held in Pal memory, the
// last request's status lines, and the byte order of the few frames a
// command builds itself (LOCATE, ACTIVATE).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frontend/pal.h"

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

// Little-endian fields of a request or reply frame.
namespace frame {
void Put16(uint8_t* frame, size_t offset, uint16_t value);
void Put32(uint8_t* frame, size_t offset, uint32_t value);
uint16_t Get16(const uint8_t* frame, size_t offset);
uint32_t Get32(const uint8_t* frame, size_t offset);
}  // namespace frame
