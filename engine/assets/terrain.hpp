#pragma once
// Terrains: a square height map stretched over a size and placed at its object's position. Rendering and
// collision read the same samples and split each cell along the same diagonal, so that up to
// `max_drawn_resolution` samples a side what is drawn is what is walked on; larger maps are drawn coarser.
// The object's rotation and scale do not apply to a terrain.
#include "engine/assets/mesh.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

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

class Terrain : public Component {
 public:
  static void describe(TypeBuilder<Terrain>& t);

  std::string height_map;                 // an asset name under the content folder
  Vec3 size{100.0f, 10.0f, 100.0f};       // extent along x and z; y is the height of a sample of 1

  // The samples, read once; nullptr (after one log line) when the height map cannot be read.
  const HeightMap* data() const;
  int resolution() const;
  // The world position of the terrain's corner of sample (0, 0) at height 0.
  Vec3 position() const;
  // A sample in [0, 1], indices clamped; 0 without data.
  float sample(int x, int z) const;
  // The world height of the surface at world x and z, clamped to the terrain's edges.
  float height_at(float x, float z) const;

 private:
  mutable std::shared_ptr<const HeightMap> data_;
  mutable bool looked_up_ = false;
};

}  // namespace engine
