#pragma once
// Wavefront OBJ meshes. OBJ files are right-handed with counter-clockwise front faces; the loader
// mirrors z and the winding into the engine's left-handed frame.
#include "engine/assets/mesh.hpp"

#include <filesystem>
#include <string>

namespace engine {

// All shapes of the file as one mesh; false with a reason when the file cannot be read.
bool load_obj(Mesh& out, const std::filesystem::path& file, std::string& error);
bool parse_obj(Mesh& out, const std::string& text, std::string& error);

}  // namespace engine
