/*
 * Answers height queries in world units from a height map that is loaded on the first query and
 * then kept.
 */
#include "engine/physics/terrain.hpp"

#include "engine/assets/assets.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void Terrain::describe(TypeBuilder<Terrain>& t) {
  t.field("height_map", &Terrain::height_map).field("size", &Terrain::size);
}

const HeightMap* Terrain::data() const {
  if (!looked_up_) {
    // Set before the load, so a failed load is not tried again on every query; a later change of
    // height_map is not picked up either.
    looked_up_ = true;
    if (Assets* assets = world().find_singleton<Assets>()) data_ = assets->height_map(height_map, world().log);
  }
  return data_.get();
}

int Terrain::resolution() const {
  const HeightMap* m = data();
  return m ? m->resolution : 0;
}

Vec3 Terrain::position() const { return game_object().position(); }

float Terrain::sample(int x, int z) const {
  const HeightMap* m = data();
  return m ? m->sample(x, z) : 0.0f;
}

float Terrain::height_at(float x, float z) const {
  const HeightMap* m = data();
  const Vec3 p = position();
  if (!m || m->resolution < 2) return p.y;
  // Five samples span four cells: with size.x = 100, a point 25 from the corner gives u = 1.
  const float cells = static_cast<float>(m->resolution - 1);
  const float u = size.x != 0.0f ? (x - p.x) / size.x * cells : 0.0f;
  const float v = size.z != 0.0f ? (z - p.z) / size.z * cells : 0.0f;
  return p.y + m->height_between(u, v) * size.y;
}

}  // namespace engine
