// Little- and big-endian field access at byte offsets of wire images.
// Every frame, page and record of the emulator goes through these; nothing
// casts a buffer to a host struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace emu {

using Bytes = std::vector<uint8_t>;

inline uint8_t Get8(const Bytes& b, size_t off) { return off < b.size() ? b[off] : 0; }
inline uint16_t Get16(const Bytes& b, size_t off) {
    return static_cast<uint16_t>(Get8(b, off) | (Get8(b, off + 1) << 8));
}
inline uint32_t Get32(const Bytes& b, size_t off) {
    return static_cast<uint32_t>(Get16(b, off)) | (static_cast<uint32_t>(Get16(b, off + 2)) << 16);
}
inline uint64_t Get64(const Bytes& b, size_t off) {
    return static_cast<uint64_t>(Get32(b, off)) | (static_cast<uint64_t>(Get32(b, off + 4)) << 32);
}

// Writers grow the image when needed so a builder never writes out of bounds.
inline void Put8(Bytes& b, size_t off, uint8_t v) {
    if (b.size() <= off) b.resize(off + 1);
    b[off] = v;
}
inline void Put16(Bytes& b, size_t off, uint16_t v) {
    Put8(b, off, static_cast<uint8_t>(v));
    Put8(b, off + 1, static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, size_t off, uint32_t v) {
    Put16(b, off, static_cast<uint16_t>(v));
    Put16(b, off + 2, static_cast<uint16_t>(v >> 16));
}
inline void Put64(Bytes& b, size_t off, uint64_t v) {
    Put32(b, off, static_cast<uint32_t>(v));
    Put32(b, off + 4, static_cast<uint32_t>(v >> 32));
}
inline void PutBe16(Bytes& b, size_t off, uint16_t v) {
    Put8(b, off, static_cast<uint8_t>(v >> 8));
    Put8(b, off + 1, static_cast<uint8_t>(v));
}
inline void PutBe32(Bytes& b, size_t off, uint32_t v) {
    PutBe16(b, off, static_cast<uint16_t>(v >> 16));
    PutBe16(b, off + 2, static_cast<uint16_t>(v));
}
inline void PutBe64(Bytes& b, size_t off, uint64_t v) {
    PutBe32(b, off, static_cast<uint32_t>(v >> 32));
    PutBe32(b, off + 4, static_cast<uint32_t>(v));
}
inline uint16_t GetBe16(const Bytes& b, size_t off) {
    return static_cast<uint16_t>((Get8(b, off) << 8) | Get8(b, off + 1));
}
inline uint32_t GetBe32(const Bytes& b, size_t off) {
    return (static_cast<uint32_t>(GetBe16(b, off)) << 16) | GetBe16(b, off + 2);
}
inline uint64_t GetBe64(const Bytes& b, size_t off) {
    return (static_cast<uint64_t>(GetBe32(b, off)) << 32) | GetBe32(b, off + 4);
}

// Fixed-width text field: copied, then padded with `pad` (blank for SCSI
// identification strings, NUL for names).
inline void PutText(Bytes& b, size_t off, size_t width, const std::string& s, char pad = ' ') {
    for (size_t i = 0; i < width; ++i) Put8(b, off + i, static_cast<uint8_t>(i < s.size() ? s[i] : pad));
}

}  // namespace emu
