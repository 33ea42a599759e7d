#pragma once
// Curves and materials of the demo town, and the writers of every family's JSON assets.
#include "output.hpp"

#include <filesystem>
#include <string>

namespace content_gen {

void write_curves(Output& out);
void write_materials(Output& out);

// Every family's materials go to materials/<name>.json, its animation clips to anim/<name>.json. The keys keep the
// order of the JSON type given, sorted (nlohmann::json) or as built (nlohmann::ordered_json).
template <class Json>
void write_material(Output& out, const std::string& name, const Json& material) {
  out.json(std::filesystem::path("materials") / (name + ".json"), material);
}
template <class Json>
void write_clip(Output& out, const std::string& name, const Json& clip) {
  out.json(std::filesystem::path("anim") / (name + ".json"), clip);
}

}  // namespace content_gen
