#pragma once
// Materials as assets: content/materials/NAME.json holds a shader and its properties.
#include "engine/core/json.hpp"
#include "engine/render/render_model.hpp"

#include <memory>
#include <string>

namespace engine {

// {"shader": "standard", "colors": {"_Color": [r, g, b, a]}, "floats": {"_X": 0.5},
//  "textures": {"_MainTex": "textures/sand.png" | {"name": ..., "scale": [x, y], "offset": [x, y]}}}
FieldError material_from_json(Material& out, const Json& j);
Json material_to_json(const Material& m);

// The library's material of that name, read from its file on first use. A material that cannot
// be read logs one line and draws with the fallback shader, so that it shows.
std::shared_ptr<Material> load_material(World& world, const std::string& name);

}  // namespace engine
