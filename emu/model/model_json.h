// Topology and state files: the model as JSON and back.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "emu/model/model.h"

namespace emu {

// A topology or state document that cannot be used; what() is one line
// naming the element at fault.
class TopologyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JSON number, or a string holding one ("0x1F"), that must fit in [0, max].
uint64_t JsonUnsigned(const nlohmann::json& value, const std::string& where, uint64_t max);

// Builds the model a topology document describes: reads every element,
// fills what the document leaves out (addresses, serials, settings pages)
// and checks that the pieces fit together.
Model ModelFromJson(const nlohmann::json& doc);
Model ModelFromText(const std::string& text);

// The complete model, including every stored page copy, so that reading it
// back with ModelFromJson gives the same model.
nlohmann::json ModelToJson(const Model& model);

}  // namespace emu
