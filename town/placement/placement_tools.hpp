#pragma once
// Aids for placing things on the town's terrain. Two only hold the author's data for editing tools;
// the third draws guides that compare an object's mesh with the terrain's height samples.
#include "engine/core/math.hpp"
#include "engine/physics/terrain.hpp"
#include "engine/render/guides.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

#include <vector>

namespace town {

class spline_go_placer : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<spline_go_placer>& t);

  engine::ObjectRef master_GO;
  std::vector<engine::ObjectRef> gos_clones;
  std::vector<engine::Vec3> points;

  float find_dist_point_segment(engine::Vec3 point, engine::Vec3 a, engine::Vec3 b) const;
  int find_closest_point(engine::Vec3 listener_position) const;
};

class terrain_points : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<terrain_points>& t);

  engine::ComponentRef<engine::Terrain> T;
  engine::ObjectRef GO_origin;
  std::vector<bool> show_handles;
  std::vector<engine::Vec3> points;
};

// Samples to a side of the block of the terrain that the guides cover, from its corner.
inline constexpr int guide_block = 100;

// The guides have to be drawn every frame, but they change only when the object or the terrain does:
// they are worked out once per change and drawn again from the list.
class pts_to_world : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<pts_to_world>& t);

  engine::ComponentRef<engine::Terrain> ter;
  engine::ObjectRef GO;

  void on_draw_guides() override;

  // A world height in the terrain's units, and the guide of a sample at a height in those units.
  float terrain_height_in_world_to_terrain_coords(float y) const;
  void draw_terrain_point_in_terrain_coords(int x, int y, float h, engine::Vec4 color);

 private:
  bool take_terrain_data();
  void build_guides(const engine::SceneObject& go);
  engine::Vec3 sample_point(int i, int j, float h) const;

  const engine::HeightMap* terrain_data_ = nullptr;
  std::vector<float> heights_;
  engine::Vec3 terrain_size_{0.0f};
  engine::Vec3 terrain_pos{0.0f};
  bool logged_ = false;
  // What the guides were worked out for.
  engine::ObjectRef built_for_;
  std::uint32_t built_version_ = 0;
  bool built_ = false;
  std::vector<engine::GuideLine> guides_;
};

}  // namespace town
