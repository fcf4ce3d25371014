// What reading any part of a topology or state document shares: the error
// that names the element at fault, and numbers given either way.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace emu {

// A topology or state document that cannot be used; what() is one line
// naming the element at fault.
class TopologyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JSON number, or a string holding one ("0x1F"), that must fit in [0, max].
uint64_t JsonUnsigned(const nlohmann::json& value, const std::string& where, uint64_t max);

}  // namespace emu
