// Byte-order helpers for controller frames, pages and SCSI data: every wire
// image is read and written through these, never through host struct layout.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace wire {

// No offset is checked against the buffer; the caller keeps offset plus the field's width inside
// it.
inline uint8_t Get8(const void* base, size_t offset) { return static_cast<const uint8_t*>(base)[offset]; }

inline uint16_t Get16(const void* base, size_t offset) {
    const uint8_t* p = static_cast<const uint8_t*>(base) + offset;
    // Little-endian: the bytes 34 12 read as 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t Get32(const void* base, size_t offset) {
    const uint8_t* p = static_cast<const uint8_t*>(base) + offset;
    // Each byte is widened to 32 bits before its shift, since a top byte of 0x80 or more shifted
    // by 24 as an int would overflow.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t Get64(const void* base, size_t offset) {
    // The low word is at offset and the high word at offset + 4.
    return static_cast<uint64_t>(Get32(base, offset)) | (static_cast<uint64_t>(Get32(base, offset + 4)) << 32);
}

inline void Put8(void* base, size_t offset, uint8_t value) { static_cast<uint8_t*>(base)[offset] = value; }

inline void Put16(void* base, size_t offset, uint16_t value) {
    uint8_t* p = static_cast<uint8_t*>(base) + offset;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void Put32(void* base, size_t offset, uint32_t value) {
    uint8_t* p = static_cast<uint8_t*>(base) + offset;
    // Low byte first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void Put64(void* base, size_t offset, uint64_t value) {
    Put32(base, offset, static_cast<uint32_t>(value));
    Put32(base, offset + 4, static_cast<uint32_t>(value >> 32));
}

// SCSI data is big-endian.
inline uint16_t GetBe16(const void* base, size_t offset) {
    const uint8_t* p = static_cast<const uint8_t*>(base) + offset;
    // Most significant byte first, so the bytes 12 34 read as 0x1234, the reverse of Get16.
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t GetBe32(const void* base, size_t offset) {
    return (static_cast<uint32_t>(GetBe16(base, offset)) << 16) | GetBe16(base, offset + 2);
}

inline uint64_t GetBe64(const void* base, size_t offset) {
    // Built from two big-endian halves, with the more significant one at offset.
    return (static_cast<uint64_t>(GetBe32(base, offset)) << 32) | GetBe32(base, offset + 4);
}

}  // namespace wire
