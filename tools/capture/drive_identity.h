// A drive's identity as the topology describes it, read from the drive's own
// answers (INQUIRY and its VPD pages, READ CAPACITY, and the IDENTIFY data a
// SATA drive's translation layer passes on).
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace capture {

// Adds the identity fields to `device`; false when the drive answered no
// INQUIRY (the caller then keeps what the pages said).
bool ReadDriveIdentity(uint32_t objectKey, bool sata, nlohmann::ordered_json& device);

}  // namespace capture
