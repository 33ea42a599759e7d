#pragma once
// Groups of scene objects switched on and off by their distance to the main camera, on slow periodic
// tasks with randomised periods: outdoor groups and house interiors. "gestion_distance" on the control
// object switches the whole mechanism.
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"
#include "town/common/global_settings_script.hpp"

#include <vector>

namespace town {

// What both components keep about their group, and their set-up and test.
class DistanceGroup {
 public:
  // False, after one log line where there is something to say, when the group is not to be managed.
  bool set_up(engine::Component& owner, bool always_show_parent);
  // Shows or hides the group for the camera's distance now; the squared distance.
  float test(engine::SceneObject& self, float fade_end, bool with_collider);
  void restart() { have_restarted = true; }
  bool is_launched() const { return launched; }
  const std::vector<engine::ObjectRef>& group() const { return gosses; }

 private:
  void switch_group(engine::SceneObject& self, bool show, bool with_collider);

  bool etat = false;
  bool have_restarted = false;
  bool renderer_present = false;
  bool also_set_renderer = false;
  bool launched = false;
  engine::Vec3 pos_objet{0.0f};
  engine::Vec3 distance_camera{0.0f};
  engine::ObjectRef camera_transform;
  engine::ComponentRef<global_settings_script> global_data;
  std::vector<engine::ObjectRef> gosses;
};

class too_far_to_display : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<too_far_to_display>& t);

  float fade_end = 100.0f;
  float distance_vectorielle = 0.0f;
  bool always_show_parent = false;
  bool global_setup = true;

  void on_start() override;
  void on_enabled() override;
  void setparam_FADE_END(float d);
  const DistanceGroup& distance_group() const { return group_; }

 private:
  engine::Task distance_test();

  DistanceGroup group_;
  float period_ = 0.5f;
};

class house_interior_hider : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<house_interior_hider>& t);

  bool enabl = false;
  float fade_end = 40.0f;
  float distance_vectorielle = 0.0f;
  bool always_show_parent = false;
  float test_loop_period = 2.0f;
  float rand_delta_loop_period = 1.0f;

  void on_start() override;
  void on_enabled() override;

 private:
  engine::Task distance_test();

  DistanceGroup group_;
  float period_ = 2.0f;
};

}  // namespace town
