#pragma once
// Volumes that change how the observer perceives the town while it stands in them: the camera's
// field of view eases toward the value asked for, and the walking speed follows.
#include "engine/scene/component.hpp"
#include "engine/scene/fwd.hpp"

namespace town {

class behav_changer_in_collider : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<behav_changer_in_collider>& t);

  engine::ObjectRef CamFovChangerObject;
  float FOV = 50.0f;
  engine::ObjectRef WalkerObject;
  float WalkSpeed = 3.0f;

  void on_body_entered();
  void on_body_left();

 private:
  void tell(float fov, float walk_speed);
};

class cam_FOV_interpolator : public engine::Component {
 public:
  static void describe(engine::TypeBuilder<cam_FOV_interpolator>& t);

  float interpolation_speed = 1.0f;

  void on_start() override;
  void on_update() override;
  void change_FOV(float f);
  void set_base_FOV(float f);

 private:
  float base_fov = -1.0f;
  float target_fov = 50.0f;
};

}  // namespace town
