/*
 * Reads an unsigned number that a topology or state document gives either as a JSON number or as a
 * string holding one. It checks the value against an upper bound and raises TopologyError,
 * prefixed with the caller's location text, on any failure.
 */
#include "emu/model/topology_values.h"

#include <cerrno>
#include <cstdlib>

namespace emu {

using nlohmann::json;

uint64_t JsonUnsigned(const json& v, const std::string& where, uint64_t hi) {
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > hi) throw TopologyError(where + ": value out of range");
        return u;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        errno = 0;
        char* end = nullptr;
        // Base 0 lets the string pick its radix, so "0x1F" reads as 31 and "010" as octal 8. A
        // leading '-' is rejected explicitly, because strtoull would negate the value rather than
        // fail. Trailing text is caught through end.
        uint64_t u = std::strtoull(s.c_str(), &end, 0);
        if (s.empty() || s[0] == '-' || errno != 0 || *end != '\0')
            throw TopologyError(where + ": not a number: \"" + s + "\"");
        if (u > hi) throw TopologyError(where + ": value out of range");
        return u;
    }
    // A signed JSON integer, such as a negative one, is reported as out of range rather than as
    // the wrong type. A floating-point value falls through to "expected a number".
    if (v.is_number_integer()) throw TopologyError(where + ": value out of range");
    throw TopologyError(where + ": expected a number");
}

}  // namespace emu
