#pragma once
// Terrains: a height map stretched over a size and placed at its object's position, read alike by the
// collider, the renderer and whatever stands things on the ground. The object's rotation and scale do not
// apply to a terrain.
#include "engine/assets/terrain.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

#include <memory>
#include <string>

namespace engine {

class Terrain : public Component {
 public:
  static void describe(TypeBuilder<Terrain>& t);

  std::string height_map;            // an asset name under the content folder
  Vec3 size{100.0f, 10.0f, 100.0f};  // extent along x and z; y is the height of a sample of 1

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
