#pragma once
// Height maps: square grids of heights that a terrain stretches over its size. Rendering and collision read
// the same samples and split each cell along the same diagonal, so that up to `max_drawn_resolution` samples a
// side what is drawn is what is walked on; larger maps are drawn coarser.
#include "engine/assets/mesh.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Height maps with more samples to a side than this are refused before they are decoded.
inline constexpr int max_height_map_resolution = 4097;

// resolution x resolution heights in [0, 1]; row z of the file runs along x at the terrain's z + z * step.
struct HeightMap {
  std::string name;
  int resolution = 0;
  std::vector<float> samples;  // samples[z * resolution + x]

  // Indices are clamped to the map.
  float sample(int x, int z) const;
  // The surface at cell coordinates u along x and v along z, clamped to the map. Each cell is split along the
  // diagonal from (x, z + 1) to (x + 1, z), the one the collision shape uses.
  float height_between(float u, float v) const;
};

// A 16-bit (or 8-bit) grey PNG, or a raw file of little-endian 16-bit samples whose size gives the
// resolution; false with a reason for anything else, a map that is not square or is too large.
bool decode_height_map(HeightMap& out, const std::uint8_t* data, std::size_t size, std::string& error);
bool load_height_map(HeightMap& out, const std::filesystem::path& file, std::string& error);

// The surface as triangles in the terrain's own frame (its position at the origin), with normals and
// texture coordinates running 0 to 1 across it. A stride above 1 takes every stride-th sample a side (and the
// last), each vertex on its sample and with the full map's normal there: a coarser surface to draw.
Mesh terrain_mesh(const HeightMap& map, Vec3 size, int stride = 1);

// Drawn surfaces take at most this many samples a side. Collisions and height queries keep every sample: a
// 513-sample map is drawn with every second one, which a software rasteriser shades in far less time (its cost
// grows with the number of small triangles) while the ground looks the same from eye height.
inline constexpr int max_drawn_resolution = 257;
// The stride that brings a map of that resolution within `max_drawn_resolution`.
int drawn_stride(int resolution);

}  // namespace engine
