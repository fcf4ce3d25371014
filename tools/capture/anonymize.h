// Stand-ins for what identifies a customer's hardware (serial numbers, SAS
// addresses, world-wide names, enclosure logical IDs), so a captured
// topology can be shared. One value gets one stand-in throughout the
// document, so every relation between them holds (a boot device names its
// volume, enclosure 1 carries the controller's address).
#pragma once

#include <nlohmann/json.hpp>

namespace capture {

void Anonymize(nlohmann::ordered_json& topology);

}  // namespace capture
