// What the capture asks of a controller, in the shapes it needs: whole
// configuration pages, page walks, SCSI data from a drive. Every request goes
// through the library, whose write protection the capture keeps on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace capture {

using Bytes = std::vector<uint8_t>;

// A whole configuration page in the given copy (kPageMode*); false when the
// controller has no such page or object.
bool ReadPage(uint32_t adapterKey, uint8_t type, uint8_t number, uint8_t extType, uint32_t address, uint32_t mode,
              Bytes& page);

// Walks the objects of a page by the get-next form, from the first one on:
// `handleAt`/`handleBytes` locate the object's number in the page, which is
// the address of the next request.
void WalkPages(uint32_t adapterKey, uint8_t type, uint8_t number, uint8_t extType, uint32_t start, size_t handleAt,
               size_t handleBytes, const std::function<void(const Bytes&)>& each);

// One data-in SCSI command to a device or RAID physical disk; false unless
// the drive answered with GOOD status.
bool ScsiRead(uint32_t objectKey, const std::vector<uint8_t>& cdb, uint32_t length, Bytes& data);

// Little-endian fields of pages and big-endian ones of SCSI data; reads past
// the end give 0, so a short answer never sends a caller out of bounds.
uint64_t Le(const Bytes& b, size_t at, size_t bytes);
uint64_t Be(const Bytes& b, size_t at, size_t bytes);

// Text of a fixed-width field without its trailing blanks and NULs.
std::string FieldText(const Bytes& b, size_t at, size_t width);

std::string HexNumber(uint64_t value);
std::string HexBytes(const Bytes& b);

}  // namespace capture
