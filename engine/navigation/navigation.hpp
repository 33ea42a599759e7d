#pragma once
// Navigation: a mesh of walkable polygons built from the still, solid colliders of chosen layers
// (Recast), and agents that a crowd moves over it once per frame (Detour). The same in tests and in
// the player: nothing here draws except the editor guides.
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "engine/scene/service.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Guides;
class Random;
class NavMeshAgent;

enum class ObstacleAvoidance { none, low, medium, good, high };
constexpr std::array<std::string_view, 5> enum_names(ObstacleAvoidance) {
  return {"none", "low", "medium", "good", "high"};
}

struct NavMeshBuildSettings {
  float agent_radius = 0.4f;
  float agent_height = 1.8f;
  float max_climb = 0.4f;
  float max_slope = 45.0f;  // degrees
  float cell_size = 0.2f;   // grown when the area would need more than `max_cells` cells
  float cell_height = 0.1f;
  // When `bounded`, only this world box is built: a zone much larger than its streets builds fast.
  bool bounded = false;
  Vec3 box_min{0.0f}, box_max{0.0f};
};

class NavigationService : public Service {
 public:
  // A larger area is built with coarser cells, so a zone cannot exhaust memory through its size.
  static constexpr double max_cells = 1.0e6;
  static constexpr int max_agents = 512;

  NavigationService();
  ~NavigationService() override;

  // Moves the crowd's agents and their objects by the frame time.
  void animate(World& world) override;
  void scene_unloading(World& world) override;

  // Replaces the mesh by one built from the colliders on layers of `layer_mask`; false, with the
  // reason in `error` and no mesh, when nothing walkable is found. Agents waiting for a mesh join it.
  bool build(World& world, std::uint32_t layer_mask, const NavMeshBuildSettings& settings, std::string& error);
  void clear();
  bool has_mesh() const;
  int polygon_count() const;
  double last_build_milliseconds() const { return build_ms_; }

  // The closest point of the mesh within `reach` (half extents of a box around `p`).
  bool nearest_point(Vec3 p, Vec3& out, Vec3 reach = Vec3(2.0f, 4.0f, 2.0f)) const;
  // A point of the mesh drawn with `random`, polygons weighted by their area.
  bool random_point(Random& random, Vec3& out) const;
  void draw(Guides& guides) const;

  // The agents' side: they join when enabled and leave when disabled.
  void add(NavMeshAgent& agent);
  void remove(NavMeshAgent& agent);
  bool move_to(NavMeshAgent& agent, Vec3 target);
  Vec3 velocity(const NavMeshAgent& agent) const;
  void apply_settings(NavMeshAgent& agent);

 private:
  struct Impl;
  void join(NavMeshAgent& agent);
  std::unique_ptr<Impl> impl_;
  double build_ms_ = 0.0;
};

// Builds the world's navigation mesh before the first frame from the still colliders of `layers`
// (a mask; -1 all), logging the build time, or one line saying why none was built. With a `size`, only
// the box of that size about the object's position moved by `center` is built.
class NavMeshSurface : public Component {
 public:
  static void describe(TypeBuilder<NavMeshSurface>& t);

  int layers = -1;
  float agent_radius = 0.4f;
  float agent_height = 1.8f;
  float max_climb = 0.4f;
  float max_slope = 45.0f;
  float cell_size = 0.2f;
  float cell_height = 0.1f;
  Vec3 center{0.0f};
  Vec3 size{0.0f};  // zero: everything

  void on_start() override;
  void on_destroyed() override;
  void on_draw_guides() override;

 private:
  bool built_ = false;
};

// An object the crowd moves over the navigation mesh toward its destination, turning toward where it goes.
class NavMeshAgent : public Component {
 public:
  static void describe(TypeBuilder<NavMeshAgent>& t);

  float speed = 3.5f;            // units per second
  float angular_speed = 120.0f;  // degrees per second
  float acceleration = 8.0f;     // units per second squared
  float radius = 0.5f;
  float height = 2.0f;
  ObstacleAvoidance obstacle_avoidance = ObstacleAvoidance::high;

  // False when no point of the mesh lies near `target` or the agent is not on a mesh.
  bool set_destination(Vec3 target);
  bool has_destination() const { return has_destination_; }
  // Straight-line distance to the destination, or 0 without one.
  float remaining_distance() const;
  bool on_mesh() const { return crowd_index_ >= 0; }
  Vec3 velocity() const;
  // Takes changed settings into the crowd.
  void refresh();

  void on_enabled() override;
  void on_disabled() override;

 private:
  friend class NavigationService;
  int crowd_index_ = -1;
  bool has_destination_ = false;
  bool warned_ = false;
  Vec3 destination_{0.0f};
};

}  // namespace engine
