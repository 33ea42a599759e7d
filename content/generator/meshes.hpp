#pragma once
// Procedural meshes of the demo town, written as Wavefront OBJ (right-handed, counter-clockwise).
#include <filesystem>

namespace content_gen {

void write_meshes(const std::filesystem::path& out);

}  // namespace content_gen
