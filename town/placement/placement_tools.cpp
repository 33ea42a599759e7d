/*
 * Describes the fields of the placement components and draws guide lines that show how far an
 * object's mesh lies from the terrain's height samples. A draw first brings the terrain data up to
 * date, then rebuilds the list of lines if it is stale, and then passes the list to Guides. A
 * rebuild casts rays straight down at a short-lived copy of the object, one for each terrain
 * sample in the block. Sample heights are fractions of the terrain's height, and sample_point
 * turns them into world positions.
 */
#include "town/placement/placement_tools.hpp"

#include "engine/physics/colliders.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/field_codecs.hpp"
#include "engine/scene/world.hpp"

#include <algorithm>
#include <limits>

namespace town {

void spline_go_placer::describe(engine::TypeBuilder<spline_go_placer>& t) {
  t.field("master_GO", &spline_go_placer::master_GO)
      .field("gos_clones", &spline_go_placer::gos_clones)
      .field("points", &spline_go_placer::points);
}

float spline_go_placer::find_dist_point_segment(engine::Vec3, engine::Vec3, engine::Vec3) const { return 0.0f; }

int spline_go_placer::find_closest_point(engine::Vec3) const { return 0; }

void terrain_points::describe(engine::TypeBuilder<terrain_points>& t) {
  t.field("T", &terrain_points::T)
      .field("GO_origin", &terrain_points::GO_origin)
      .field("show_handles", &terrain_points::show_handles)
      .field("points", &terrain_points::points);
}

void pts_to_world::describe(engine::TypeBuilder<pts_to_world>& t) {
  t.field("ter", &pts_to_world::ter).field("GO", &pts_to_world::GO);
}

namespace {

constexpr engine::Vec4 red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr engine::Vec4 cyan{0.0f, 1.0f, 1.0f, 1.0f};

// The renderer's mesh bounds in world space, as an axis-aligned box.
engine::Bounds world_bounds(const engine::SceneObject& o, const engine::Mesh& mesh) {
  const engine::Mat4 m = o.local_to_world();
  // The limits start reversed, so the first corner replaces both of them.
  engine::Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (int c = 0; c < 8; ++c) {
    // The three low bits of c pick the sign on each axis: c = 5 is binary 101 and gives the corner
    // (+1, -1, +1).
    const engine::Vec3 k((c & 1) ? 1.0f : -1.0f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 1.0f : -1.0f);
    const engine::Vec3 p = engine::Vec3(m * engine::Vec4(mesh.bounds.center + mesh.bounds.extents * k, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace

// Returns false when there is no height map to work from. A different map drops the copied
// heights, the log mark and the built guides together, since they all belong to the old map.
bool pts_to_world::take_terrain_data() {
  const engine::Terrain* t = ter.get();
  const engine::HeightMap* data = t ? t->data() : nullptr;
  if (data != terrain_data_) {
    terrain_data_ = data;
    heights_.clear();
    logged_ = false;
    built_ = false;
  }
  if (!terrain_data_) return false;
  terrain_size_ = t->size;
  // Must be compared before the next line overwrites the stored position, or a moved terrain would
  // keep its old guides.
  if (terrain_pos != t->position()) built_ = false;
  terrain_pos = t->position();
  if (heights_.empty()) heights_ = terrain_data_->samples;
  return true;
}

void pts_to_world::on_draw_guides() {
  if (!take_terrain_data()) return;
  const int res = terrain_data_->resolution;
  if (!logged_) {
    world().log.linef("w={}   h={} siz=({:.1f}, {:.1f}, {:.1f})", res, res, terrain_size_.x, terrain_size_.y,
                      terrain_size_.z);
    logged_ = true;
  }
  const engine::SceneObject* go = GO.get();
  if (!go) return;
  // The list is reused while the same object keeps the same transform version.
  if (!built_ || built_for_ != go->ref() || built_version_ != go->transform_version()) build_guides(*go);
  engine::Guides& guides = world().singleton<engine::Guides>();
  for (const engine::GuideLine& l : guides_) guides.line(l.a, l.b, l.color);
}

// The first and last samples lie on the terrain's edges, so there is one step fewer than samples:
// with resolution 101 and a width of 200, i = 25 lies 50 units from the terrain's corner. The
// resolution must be at least 2, which build_guides checks before it calls this.
engine::Vec3 pts_to_world::sample_point(int i, int j, float h) const {
  const float steps = static_cast<float>(terrain_data_->resolution - 1);
  return {terrain_pos.x + terrain_size_.x * static_cast<float>(i) / steps, terrain_pos.y + h * terrain_size_.y,
          terrain_pos.z + terrain_size_.z * static_cast<float>(j) / steps};
}

// The inverse of the height in sample_point: for a terrain at y = 10 with height 40, world height
// 30 gives 0.5. A terrain of zero height gives 0 instead of a division by zero.
float pts_to_world::terrain_height_in_world_to_terrain_coords(float y) const {
  return terrain_size_.y != 0.0f ? (y - terrain_pos.y) / terrain_size_.y : 0.0f;
}

void pts_to_world::draw_terrain_point_in_terrain_coords(int x, int y, float h, engine::Vec4 color) {
  // A height outside the terrain's range is marked at the nearest limit.
  const engine::Vec3 p = sample_point(x, y, std::clamp(h, 0.0f, 1.0f));
  guides_.push_back({p, p + engine::Vec3(0.0f, 0.2f, 0.0f), color});
}

// A stand-in for the object carries only a collider of the object's own mesh, so that the rays meet
// nothing else of it and none of its behaviours run.
void pts_to_world::build_guides(const engine::SceneObject& go) {
  // Set before the checks below, so a case that cannot be built is logged once and not again on
  // each draw until something changes.
  built_ = true;
  built_for_ = go.ref();
  built_version_ = go.transform_version();
  guides_.clear();
  const int res = terrain_data_->resolution;
  const auto* renderer = go.get_component<engine::MeshRenderer>();
  const engine::Mesh* mesh = renderer ? renderer->resolved_mesh() : nullptr;
  auto* physics = world().find_service<engine::PhysicsWorld>();
  if (!mesh || renderer->mesh.empty() || !physics || res < 2) {
    world().log.linef(
        "pts_to_world on \"{}\": \"{}\" has no mesh asset to cast against, or the terrain too few samples",
        game_object().path(), go.path());
    return;
  }
  engine::SceneObject& copy = world().create_object(go.name + " (guide copy)");
  copy.set_position_and_rotation(go.position(), go.rotation());
  copy.set_local_scale(go.lossy_scale());
  copy.add_component<engine::MeshCollider>().mesh = renderer->mesh;
  const engine::Bounds b = world_bounds(go, *mesh);
  // Starts the rays above the box: with centre 5 and half height 3 the box ends at 8 and the rays
  // start at 12.
  const float top = b.center.y + 2.0f * b.extents.y + 1.0f;
  // The block never reads past the samples of a smaller map.
  const int n = std::min(guide_block, res);
  std::vector<engine::RaycastHit> hits;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Samples are stored row by row along j: with res = 513, i = 2 and j = 3 read element 1541.
      const engine::Vec3 ground = sample_point(i, j, heights_[static_cast<std::size_t>(j) * res + i]);
      physics->raycast_all({ground.x, top, ground.z}, {0.0f, -1.0f, 0.0f}, 50.0f, engine::all_layers, hits);
      // The ray may also meet the terrain or the original object, so only a hit on the copy
      // counts.
      const auto hit =
          std::find_if(hits.begin(), hits.end(), [&](const engine::RaycastHit& h) { return h.object == copy.ref(); });
      if (hit == hits.end()) continue;
      guides_.push_back({ground, hit->point, red});
      draw_terrain_point_in_terrain_coords(i, j, terrain_height_in_world_to_terrain_coords(hit->point.y), cyan);
    }
  }
  world().destroy_immediate(copy);
}

}  // namespace town
