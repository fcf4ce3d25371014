// Topology and state files: the model as JSON and back.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "emu/model/model.h"
#include "emu/model/topology_values.h"

namespace emu {

// Builds the model a topology document describes: reads every element,
// fills what the document leaves out (addresses, serials, settings pages)
// and checks that the pieces fit together.
Model ModelFromJson(const nlohmann::json& doc);
Model ModelFromText(const std::string& text);

// The complete model, including every stored page copy, so that reading it
// back with ModelFromJson gives the same model.
nlohmann::json ModelToJson(const Model& model);

}  // namespace emu
