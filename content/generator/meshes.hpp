#pragma once
// Procedural meshes of the demo town, written as Wavefront OBJ (right-handed, counter-clockwise).
#include "output.hpp"

#include <filesystem>
#include <vector>

namespace content_gen {

void write_meshes(Output& out);

// An axis-aligned box by its centre and size, in the engine's coordinates.
struct Block {
  float x, y, z, sx, sy, sz;
};
// Many boxes as one mesh: the small parts of a building drawn at once.
void write_blocks(Output& out, const std::filesystem::path& file, const std::vector<Block>& blocks);

}  // namespace content_gen
