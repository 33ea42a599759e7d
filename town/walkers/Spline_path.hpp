#pragma once
// Walkers on a path of handles: one template that walks itself, or copies spread at random along the path, moved
// every frame along a uniform Catmull-Rom curve at a nearly constant world speed, set on the ground by a downward
// ray, turned along the curve and hidden far from the camera. A walker that meets the observer standing on its way
// waits there, on its "idle" state, until the way is free.
#include "engine/core/math.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render_model.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "engine/scene/object.hpp"
#include "town/walkers/observer_ahead.hpp"

#include <vector>

namespace town {

struct spline_handle {
  static void describe(engine::RecordFields<spline_handle>& f);
  engine::Vec3 handle{0.0f};
  float diam = 0.1f;
  float tim = 0.0f;
};

// One walker. The evaluation-cache fields are used only on the path's `moving_clone`, the single cache of the
// whole path: every evaluation, for any walker, goes through it.
struct path_user_object {
  static void describe(engine::RecordFields<path_user_object>& f);
  engine::ObjectRef GO;
  float pos_on_path = 0.0f;
  std::int32_t previous_current_point = -1;
  engine::Vec3 curve_tangent_and_speed_compensator{0.0f};
  float path_user_height = 0.0f;
  engine::Vec3 b{0.0f};
  float u = 0.0f, uu = 0.0f, uuu = 0.0f;
  engine::Vec3 factor1{0.0f}, factor2{0.0f}, factor3{0.0f};
};

class Spline_path : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<Spline_path>& t);
  Spline_path();

  std::int32_t nb_clones_to_spawn = 1;
  float min_clones_dist = 1.0f;
  float sqr_max_obj_view_distance = 100.0f;
  std::vector<spline_handle> handles;
  engine::Vec3 handle_start{0.0f};
  engine::Vec3 handle_end{0.0f};
  engine::ObjectRef txt;
  std::vector<engine::ObjectRef> path_user;
  engine::Vec3 path_user_displacement_from_curve{0.0f};
  std::vector<path_user_object> moving_clones_list;
  path_user_object moving_clone;
  std::uint32_t GroundMask = 3;
  float height_scale = 0.7f;
  bool spline_loop = false;
  bool pingpong = false;
  bool follow_spline_tangent = true;
  bool moving_clone_always_vertical = true;
  bool keep_path_user_on_ground = true;
  float moving_speed = 0.01f;

  // Editing operations.
  int get_nb_handles() const { return static_cast<int>(handles.size()); }
  void add_handle(engine::Vec3 v, float wait_value);
  engine::Vec3 get_handle(int index) const;
  float get_wait_at_handle(int index) const;
  void move_handle(int index, engine::Vec3 v);
  void set_wait_at_handle(int index, float t);
  void del_handle(int index);
  // Curve point and tangent at a path position, relative to the path object, through the evaluation cache.
  engine::Vec3 interp(float t);
  engine::Vec3 velocity(float t);

  // Enough handles for one segment.
  bool usable() const { return segment_count() >= 1 && handles.size() >= 4; }
  bool go_forward() const { return go_fwd; }
  float last_step() const { return moving_step; }

  void on_start() override;
  void on_update() override;

 private:
  int segment_count() const;
  void precalc_spline_interpolation_factors(float pos_on_curve);
  engine::Vec3 interp() const;
  engine::Vec3 velocity() const;
  engine::Vec3 facing(engine::Vec3 tangent) const;
  void create_walkers();
  bool create_path_user(float pos_on_path, bool clone_template_GO);
  float model_height(const engine::SceneObject& o) const;
  void move_object_on_path(path_user_object& O);
  bool waits_for_observer(const path_user_object& O, std::uint8_t& waiting);

  engine::ComponentRef<engine::Camera> main_cam;
  engine::RaycastHit ground_contact_point;
  float moving_step = 0.0f;
  bool go_fwd = true;
  bool template_refused_ = false;  // a template holds the path: no copy of it is made
  ObserverAhead observer_;
  std::vector<std::uint8_t> waiting_;  // by walker: stopped for the observer, playing its idle
};

}  // namespace town
