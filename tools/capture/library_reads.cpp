/*
 * Wraps the controller library's configuration-page reads and SCSI passthrough so that each yields
 * a byte vector, empty on failure, and supplies the small decoders that callers apply to those
 * vectors. WalkPages chains ReadPage calls, feeding the handle found in each page back in as the
 * next address.
 */
#include "tools/capture/library_reads.h"

#include <cinttypes>
#include <cstdio>

#include "lib/api/qvslib2.h"

namespace capture {

bool ReadPage(uint32_t adapterKey, uint8_t type, uint8_t number, uint8_t extType, uint32_t address, uint32_t mode,
              Bytes& page) {
    page.clear();
    uint32_t size = 0;
    // The first call asks only for the size, so the buffer can be allocated exactly; a size of
    // zero is treated as no page.
    if (QvsLib2ReadConfigPage(&adapterKey, address, type, number, extType, kPageModeSizeOnly, nullptr, &size) !=
            kQvsOk ||
        size == 0)
        return false;
    page.assign(size, 0);
    if (QvsLib2ReadConfigPage(&adapterKey, address, type, number, extType, mode, page.data(), &size) != kQvsOk) {
        page.clear();
        return false;
    }
    // The controller may report fewer bytes on the real read, and the vector shrinks to match.
    if (size < page.size()) page.resize(size);
    return true;
}

void WalkPages(uint32_t adapterKey, uint8_t type, uint8_t number, uint8_t extType, uint32_t start, size_t handleAt,
               size_t handleBytes, const std::function<void(const Bytes&)>& each) {
    uint32_t address = start;
    // A firmware that answers the same object again must not hold the capture forever.
    for (int guard = 0; guard < 0x10000; ++guard) {
        Bytes page;
        if (!ReadPage(adapterKey, type, number, extType, address, kPageModeCurrent, page)) return;
        // The next handle is taken from the page as read, before the callback runs.
        const uint32_t next = static_cast<uint32_t>(Le(page, handleAt, handleBytes));
        each(page);
        // Stopping when the handle repeats the current address, or returns to the start, ends both
        // a last object that points at itself and a chain that wraps around.
        if (next == address || next == start) return;
        address = next;
    }
}

bool ScsiRead(uint32_t objectKey, const std::vector<uint8_t>& cdb, uint32_t length, Bytes& data) {
    // The buffer is allocated at the requested length before the call, and the library writes into
    // it through r.data.
    data.assign(length, 0);
    ScsiPassthrough r{};
    r.recordSize = sizeof r;
    r.cdbLength = static_cast<uint8_t>(cdb.size());
    for (size_t i = 0; i < cdb.size() && i < sizeof r.cdb; ++i) r.cdb[i] = cdb[i];
    r.direction = kScsiDataIn;
    r.dataLength = length;
    r.data = data.data();
    if (QvsLib2ScsiPassthrough(&objectKey, &r) != kQvsOk || r.scsiStatus != 0) {
        data.clear();
        return false;
    }
    return true;
}

uint64_t Le(const Bytes& b, size_t at, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        if (at + i < b.size()) v |= static_cast<uint64_t>(b[at + i]) << (8 * i);
    return v;
}

uint64_t Be(const Bytes& b, size_t at, size_t bytes) {
    uint64_t v = 0;
    // Missing bytes shift in as zeros, so Be({0x12}, 0, 2) gives 0x1200 where Le gives 0x12.
    for (size_t i = 0; i < bytes; ++i) v = (v << 8) | (at + i < b.size() ? b[at + i] : 0);
    return v;
}

std::string FieldText(const Bytes& b, size_t at, size_t width) {
    std::string s;
    for (size_t i = at; i < at + width && i < b.size(); ++i) s.push_back(static_cast<char>(b[i]));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

std::string HexNumber(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

std::string HexBytes(const Bytes& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t v : b) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

}  // namespace capture
